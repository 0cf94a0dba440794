/*
 * Turns the billing data into the texts and rows the page binds to, and runs the requests that
 * fetch it and open website pages. load() replaces m_billing as a whole, and the getters work out
 * their values from it on each read, so one billingChanged refreshes them together. The static
 * helpers depend on nothing but their arguments. loading() is derived from m_billing and m_error,
 * so code that changes either compares it before and after and announces the difference itself.
 */
#include "BillingViewModel.h"

#include "Account.h"
#include "AccountJob.h"
#include "AccountText.h"
#include "Config.h"
#include "Notifications.h"

BillingViewModel::BillingViewModel(const Account &account, QObject *parent)
    : QObject(parent)
    , m_account(account)
{
}

// The comparison is exact. Any other state, "active" included, has no badge and gives an empty
// string.
QString BillingViewModel::badgeFor(const QString &state)
{
    if (state == QLatin1String("trial"))
        return QStringLiteral("Trial");
    if (state == QLatin1String("business"))
        return QStringLiteral("Team");
    if (state == QLatin1String("free"))
        return QStringLiteral("Free");
    return {};
}

// The state decides first. The data's own message counts just for states without a sentence here,
// such as "free", and the general invitation comes last.
QString BillingViewModel::descriptionFor(const AccountBilling::Current &current)
{
    if (current.state == QLatin1String("trial")) {
        if (!current.ends)
            return QStringLiteral("Free trial");
        return QStringLiteral("Free trial until ") + AccountText::abbreviatedDate(*current.ends)
               + QStringLiteral(". Choose a plan to keep writing after that.");
    }
    if (current.state == QLatin1String("business"))
        return QStringLiteral("Your team ") + current.team
               + QStringLiteral(" pays for this seat. Your team owner manages billing.");
    // An active plan without an end date has nothing to renew by, so the description stays empty.
    if (current.state == QLatin1String("active")) {
        if (!current.ends)
            return {};
        return QStringLiteral("Until ") + AccountText::abbreviatedDate(*current.ends)
               + QStringLiteral(". Renew early and the new days are added on top.");
    }
    if (!current.message.isEmpty())
        return current.message;
    return QStringLiteral("Choose a plan below to write more.");
}

QString BillingViewModel::priceLine(const AccountBilling::Plan &plan)
{
    QString line = AccountText::money(plan.monthly) + QStringLiteral(" / month · ") + AccountText::money(plan.yearly)
                   + QStringLiteral(" / year");
    // A discount of 20 adds " · save 20%"; zero or a negative number adds nothing.
    if (plan.yearlyDiscount > 0)
        line += QStringLiteral(" · save ") + QString::number(plan.yearlyDiscount) + QLatin1Char('%');
    return line;
}

// Known states match in lower case exactly. Anything else is shown as its own text in the neutral
// colour, so a new status still gets a readable badge: "REFUNDED early" becomes "Refunded Early".
std::pair<QString, QString> BillingViewModel::paymentBadge(const QString &status)
{
    if (status == QLatin1String("approved"))
        return {QStringLiteral("Paid"), QStringLiteral("green")};
    if (status == QLatin1String("pending"))
        return {QStringLiteral("Checking"), QStringLiteral("orange")};
    if (status == QLatin1String("rejected"))
        return {QStringLiteral("Not accepted"), QStringLiteral("red")};
    // Every word with a capital first letter and the rest in lower case.
    QString text = status.toLower();
    // Stays set across several spaces in a row. Only white space starts a word, so "on-hold"
    // becomes "On-hold".
    bool wordStart = true;
    for (QChar &c : text) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return {text, QStringLiteral("secondary")};
}

// A yearly payment with plan "Pro" and what "Renewal" is titled "Pro · Renewal · Yearly"; an empty
// what drops the middle part. The map keys are the names the view reads, so both must change
// together.
QVariantMap BillingViewModel::paymentRow(const AccountBilling::Payment &payment)
{
    QString title = payment.plan;
    if (!payment.what.isEmpty())
        title += QStringLiteral(" · ") + payment.what;
    title += payment.yearly ? QStringLiteral(" · Yearly") : QStringLiteral(" · Monthly");
    QString detail = AccountText::abbreviatedDate(payment.date);
    if (payment.ends)
        detail += QStringLiteral(" · until ") + AccountText::abbreviatedDate(*payment.ends);
    const auto [badge, color] = paymentBadge(payment.status);
    return {
        {QStringLiteral("id"), payment.id},
        {QStringLiteral("title"), title},
        {QStringLiteral("detail"), detail},
        {QStringLiteral("amount"), AccountText::money(payment.amount)},
        {QStringLiteral("badge"), badge},
        {QStringLiteral("color"), color},
    };
}

QString BillingViewModel::planName() const
{
    return m_billing ? m_billing->current.name : QString();
}

QString BillingViewModel::badge() const
{
    return m_billing ? badgeFor(m_billing->current.state) : QString();
}

QString BillingViewModel::description() const
{
    return m_billing ? descriptionFor(m_billing->current) : QString();
}

// && binds tighter than ?:, so data not yet loaded gives "Upgrade", as does every state but
// "active".
QString BillingViewModel::plansHeader() const
{
    return m_billing && m_billing->current.state == QLatin1String("active") ? QStringLiteral("Change plan")
                                                                             : QStringLiteral("Upgrade");
}

QVariantList BillingViewModel::plans() const
{
    QVariantList rows;
    if (!m_billing)
        return rows;
    for (const AccountBilling::Plan &plan : m_billing->plans) {
        rows.append(QVariantMap{
            {QStringLiteral("title"), plan.current ? plan.name + QStringLiteral(" (your plan)") : plan.name},
            {QStringLiteral("price"), priceLine(plan)},
            {QStringLiteral("button"), plan.current ? QStringLiteral("Renew…") : QStringLiteral("Choose…")},
            {QStringLiteral("path"), plan.path},
        });
    }
    return rows;
}

QVariantList BillingViewModel::payments() const
{
    QVariantList rows;
    if (!m_billing)
        return rows;
    for (const AccountBilling::Payment &payment : m_billing->payments)
        rows.append(paymentRow(payment));
    return rows;
}

// Data from an earlier load stays visible while the new request runs, because m_billing is
// replaced only on success.
void BillingViewModel::load()
{
    // m_loadJob is a QPointer that empties itself when the job is deleted. Both handlers delete
    // the job, which allows the next load.
    if (m_loadJob)
        return; // the page was shown again while the data is on its way
    const bool wasLoading = loading();
    AccountJob *job = Account::fetchBilling(this);
    m_loadJob = job;
    connect(job, &AccountJob::finished, this, [this, job, wasLoading](const QVariant &result) {
        // Deletion waits for the event loop because the job is still emitting this signal.
        job->deleteLater();
        // Must be set before billingChanged, since the bound getters read it as soon as the signal
        // arrives.
        m_billing = result.value<AccountBilling>();
        emit billingChanged();
        setError(QString());
        if (wasLoading != loading())
            emit loadingChanged();
    });
    connect(job, &AccountJob::failed, this, [this, job](const CloudError &error) {
        job->deleteLater();
        // A rejected token is handed to Config and sets no error text here.
        if (error.kind() == CloudError::Kind::signedOut) {
            Config::forgetRejectedToken(this);
            return;
        }
        // After a failed first load the error text ends loading(). When older billing data exists,
        // loading() is already false and nothing more is announced.
        const bool wasLoading = loading();
        setError(error.description());
        if (wasLoading != loading())
            emit loadingChanged();
    });
}

void BillingViewModel::openPage(const QString &path)
{
    // One page at a time: a second click is ignored until the running job has finished or failed.
    if (m_opening)
        return;
    setOpening(true);
    AccountJob *job = m_account.openWebLink(path, this);
    connect(job, &AccountJob::finished, this, [this, job] {
        job->deleteLater();
        setOpening(false);
    });
    connect(job, &AccountJob::failed, this, [this, job](const CloudError &error) {
        job->deleteLater();
        // The error text is shared with load(), so a failure here while the first load is still
        // running also ends loading().
        const bool wasLoading = loading();
        setError(error.description());
        if (wasLoading != loading())
            emit loadingChanged();
        setOpening(false);
    });
}

// Does not announce loadingChanged, although loading() depends on m_error; callers do that.
void BillingViewModel::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void BillingViewModel::setOpening(bool opening)
{
    if (opening == m_opening)
        return;
    m_opening = opening;
    emit openingChanged();
}
