// The account section of the AI page and the Account page's actions.
#include "SettingsView.h"

#include "Account.h"
#include "AccountJob.h"
#include "AccountText.h"
#include "Config.h"
#include "WebAddress.h"
#include "Workspace.h"

#include <QUrl>

QString SettingsView::typedEmail() const
{
    return trimmedOfSpacesAndTabs(m_accountEmail);
}

QString SettingsView::codeDigits() const
{
    // Only ASCII digits survive, so "123 456" and "123-456" both give 123456, while digits of
    // other scripts are dropped. Both canVerify() and verify() count this filtered form, never the
    // raw text.
    QString digits;
    for (const QChar c : m_code) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}

QString SettingsView::planLine() const
{
    // Until account info is loaded, and again after a sign-out, the line is empty rather than a
    // plan without a name or date.
    if (!m_accountInfo)
        return {};
    return m_accountInfo->planName + QStringLiteral(" plan, until ")
           + AccountText::abbreviatedDate(m_accountInfo->periodEnd);
}

QString SettingsView::usageText() const
{
    return m_accountInfo ? m_accountInfo->usageText : QString();
}

QVariant SettingsView::fiveHourLimit() const
{
    // Without account info a default AccountLimit is wrapped, so the page gets the same type in
    // either case.
    return QVariant::fromValue(m_accountInfo ? m_accountInfo->fiveHour : AccountLimit());
}

QVariant SettingsView::weekLimit() const
{
    return QVariant::fromValue(m_accountInfo ? m_accountInfo->week : AccountLimit());
}

bool SettingsView::canSendCode() const
{
    // The untrimmed address is enough here: trimming its ends cannot add or remove an @, so this
    // agrees with the test in sendCode().
    return !m_busy && m_accountEmail.contains(QLatin1Char('@'));
}

bool SettingsView::canVerify() const
{
    // "12 34 56" passes with six digits; "1234567" has seven and does not.
    return !m_busy && codeDigits().size() == 6;
}

QString SettingsView::sendCodeTitle() const
{
    return m_busy ? QStringLiteral("Sending…") : QStringLiteral("Email me a code");
}

QString SettingsView::verifyTitle() const
{
    return m_busy ? QStringLiteral("Signing in…") : QStringLiteral("Sign in");
}

QString SettingsView::websitePlaceholder() const
{
    return AccountText::productWebsite;
}

void SettingsView::sendCode()
{
    const QString email = typedEmail();
    // The conditions of canSendCode() are tested again, so a call that did not go through the
    // button cannot start a second request while one runs.
    if (m_busy || !email.contains(QLatin1Char('@')))
        return;
    // The request goes to the stored address: one not kept would send it elsewhere.
    if (!kept(Config::setAccountURL(m_accountURL)))
        return;
    // Set before the job starts and cleared in both handlers below. A path that left it set would
    // keep canSendCode() and canVerify() false.
    setBusy(true);
    setStatus(QString());
    AccountJob *job = Account::startCode(email, this);
    connect(job, &AccountJob::finished, this, [this, job](const QVariant &result) {
        job->deleteLater();
        setStatus(result.toString());
        // Only a successful request moves on to the code step; a failure leaves the step as it was
        // and shows the error.
        setCodeSent(true);
        setBusy(false);
    });
    connect(job, &AccountJob::failed, this, [this, job](const CloudError &error) {
        job->deleteLater();
        setStatus(error.description());
        setBusy(false);
    });
}

void SettingsView::verify()
{
    const QString digits = codeDigits();
    // Unlike sendCode(), this goes through the account service, so without one nothing happens.
    if (m_busy || digits.size() != 6 || !m_services.account)
        return;
    // The request goes to the stored address: one not kept would send it elsewhere.
    if (!kept(Config::setAccountURL(m_accountURL)))
        return;
    setBusy(true);
    setStatus(QString());
    AccountJob *job = m_services.account->verify(typedEmail(), digits, this);
    connect(job, &AccountJob::finished, this, [this, job](const QVariant &result) {
        job->deleteLater();
        // The code is used up, so the field is emptied and the form returns to its address step
        // for a later sign-in.
        setCode(QString());
        setCodeSent(false);
        setAccountInfo(result.value<AccountInfo>());
        // Read back from Config, not from the field, so the page shows the stored address.
        setSignedInEmail(Config::accountEmail());
        setStatus(QStringLiteral("✓ Signed in"));
        setBusy(false);
    });
    connect(job, &AccountJob::failed, this, [this, job](const CloudError &error) {
        job->deleteLater();
        setStatus(error.description());
        setBusy(false);
    });
}

void SettingsView::changeEmail()
{
    // The typed address stays for editing; only the code and its step are dropped.
    setCodeSent(false);
    setCode(QString());
}

void SettingsView::signOut()
{
    AccountJob *job = Account::signOut(this);
    // The page keeps showing the account until the job has finished, and only then clears the
    // address and the info together.
    connect(job, &AccountJob::finished, this, [this, job] {
        job->deleteLater();
        setSignedInEmail(QString());
        setAccountInfo(std::nullopt);
        setStatus(QStringLiteral("Signed out"));
    });
}

void SettingsView::openDashboard()
{
    if (!kept(Config::setAccountURL(m_accountURL)))
        return;
    // Built from the stored address, which is why the typed one has to be kept first.
    const QUrl address(Config::accountURL() + QStringLiteral("/dashboard"));
    // An empty or unusable address and a missing workspace end in the same status message.
    if (!WebAddress::isWebPage(address) || !m_services.workspace) {
        setStatus(QStringLiteral("Enter the Varnelo website address first"));
        return;
    }
    m_services.workspace->openURL(address);
}

void SettingsView::manageAccount()
{
    if (!m_services.account)
        return;
    AccountJob *job = m_services.account->openWebLink(QStringLiteral("/dashboard"), this);
    // Success needs no status line, so the job is only freed; a failure is reported below.
    connect(job, &AccountJob::finished, job, &QObject::deleteLater);
    connect(job, &AccountJob::failed, this, [this, job](const CloudError &error) {
        job->deleteLater();
        setStatus(error.description());
    });
}
