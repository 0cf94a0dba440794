/*
 * Drives the sign-in window from address to code step to confirmation. send() asks for the e-mail
 * and, on success, opens the code step and usually a background wait for the link; from then on
 * the link and verify() are two ways to the same sign-in. m_busy covers send() and verify() but
 * not the wait, so a code can be typed while waiting. m_waitJob holds the running wait, and
 * waiting() is read from it. The setters also announce the properties derived from what they
 * change.
 */
#include "SignInViewModel.h"

#include "Account.h"
#include "AccountJob.h"
#include "Config.h"

SignInViewModel::SignInViewModel(const Account &account, QString hotkey, QObject *parent)
    : QObject(parent)
    , m_account(account)
    , m_hotkey(std::move(hotkey))
    , m_email(Config::accountEmail())
{
}

SignInViewModel::~SignInViewModel()
{
    stopWaiting();
}

// "name@host" fails because nothing after the "@" holds a dot.
bool SignInViewModel::isPlausibleAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    // Without this check a text such as "a.b" would pass, since split() returns it whole.
    if (!trimmed.contains(QLatin1Char('@')))
        return false;
    const QStringList pieces = trimmed.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    // A lone "@" leaves no pieces, and last() must not be called on an empty list.
    return !pieces.isEmpty() && pieces.last().contains(QLatin1Char('.'));
}

// "12 34-567" gives "123456": other characters are skipped and the seventh digit is dropped.
QString SignInViewModel::filteredCode(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (digits.size() == codeLength)
            break;
        if (c.isNumber())
            digits += c;
    }
    return digits;
}

void SignInViewModel::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    // The subtitle holds the address only in the code step, and trimmed, so many edits leave it
    // unchanged.
    const QString before = subtitle();
    m_email = email;
    emit emailChanged();
    emit canSendChanged();
    if (subtitle() != before)
        emit subtitleChanged();
}

void SignInViewModel::setCode(const QString &code)
{
    const QString filtered = filteredCode(code);
    // With "12" stored, typing "12a" filters back to "12". Nothing is stored, but the field still
    // shows the "a" and has to be told to read the code again.
    if (filtered != m_code)
        storeCode(filtered);
    else if (filtered != code)
        emit codeChanged(); // the field shows the filtered text again
    // Runs even when the code did not change; verify() itself ignores the call while busy.
    if (m_code.size() == codeLength)
        verify();
}

// Sets the code without filtering or signing in, which lets the resets below clear it.
void SignInViewModel::storeCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    emit codeChanged();
    emit canVerifyChanged();
}

QString SignInViewModel::title() const
{
    return m_codeSent ? QStringLiteral("Check your email") : QStringLiteral("Sign in to Varnelo");
}

QString SignInViewModel::subtitle() const
{
    if (m_codeSent)
        return QStringLiteral("Click the sign-in link we sent to ") + trimmedEmail()
               + QStringLiteral(", or type the 6-digit code from the email.");
    return QStringLiteral("Type your email. We'll send you a sign-in link, no password needed.");
}

QString SignInViewModel::sendTitle() const
{
    return m_busy ? QStringLiteral("Sending…") : QStringLiteral("Continue with email");
}

QString SignInViewModel::verifyTitle() const
{
    return m_busy ? QStringLiteral("Signing in…") : QStringLiteral("Sign in");
}

bool SignInViewModel::canSend() const
{
    return !m_busy && isPlausibleAddress(m_email);
}

bool SignInViewModel::canVerify() const
{
    return !m_busy && m_code.size() == codeLength;
}

QString SignInViewModel::signedInEmail() const
{
    return Config::accountEmail();
}

void SignInViewModel::send()
{
    // Return in the field can call this while the button is disabled.
    if (!canSend())
        return;
    setBusy(true);
    // Passes the current flag, so clearing an already empty message announces nothing.
    setMessage(QString(), m_isError);
    AccountJob *job = m_account.startLink(trimmedEmail(), this);
    connect(job, &AccountJob::finished, this, [this, job](const QVariant &result) {
        job->deleteLater();
        const auto start = result.value<Account::LinkStart>();
        // Without a wait key there is no link to wait for, and the typed code is the way to sign
        // in.
        if (start.waitKey)
            startWaiting(*start.waitKey);
        // A code typed for an earlier e-mail must not stay in the field for the new one.
        storeCode(QString());
        setCodeSent(true);
        setMessage(QString(), false);
        setFocus(QStringLiteral("code"));
        // Comes last, so the buttons are enabled only after the new step is in place.
        setBusy(false);
    });
    connect(job, &AccountJob::failed, this, [this, job](const CloudError &error) {
        job->deleteLater();
        setMessage(error.description(), true);
        setBusy(false);
    });
}

void SignInViewModel::startWaiting(const QString &waitKey)
{
    // Sending again replaces the earlier wait, so at most one is running.
    stopWaiting();
    AccountJob *job = m_account.waitForLink(waitKey, this);
    m_waitJob = job;
    connect(job, &AccountJob::finished, this, [this, job] {
        job->deleteLater();
        m_linkSignedIn = true;
        emit linkSignedInChanged();
        // Cleared by hand because deleteLater() leaves the job alive for now, and waiting() would
        // still be true when the signal is read.
        m_waitJob.clear();
        emit waitingChanged();
    });
    connect(job, &AccountJob::failed, this, [this, job](const CloudError &error) {
        job->deleteLater();
        // The code step stays open, so the code can still be typed after the wait has failed.
        setMessage(error.description(), true);
        m_waitJob.clear();
        emit waitingChanged();
    });
    emit waitingChanged();
}

void SignInViewModel::stopWaiting()
{
    if (!m_waitJob)
        return;
    // A cancelled wait reports nothing, so it can neither sign in nor fail here.
    AccountJob *job = m_waitJob;
    // Cleared before cancelling, so waiting() is already false for whatever runs during the
    // cancel.
    m_waitJob.clear();
    job->cancel();
    job->deleteLater();
    emit waitingChanged();
}

void SignInViewModel::verify()
{
    if (!canVerify())
        return;
    setBusy(true);
    setMessage(QString(), m_isError);
    AccountJob *job = m_account.verify(trimmedEmail(), m_code, this);
    connect(job, &AccountJob::finished, this, [this, job] {
        job->deleteLater();
        // The window closes when the sign-in is announced.
        stopWaiting();
        setBusy(false);
    });
    connect(job, &AccountJob::failed, this, [this, job](const CloudError &error) {
        job->deleteLater();
        setMessage(error.description(), true);
        // Emptied so that the next complete code goes through setCode() afresh. The wait for the
        // link goes on.
        storeCode(QString());
        setFocus(QStringLiteral("code"));
        setBusy(false);
    });
}

// The typed address is kept, ready to be corrected.
void SignInViewModel::useAnotherEmail()
{
    stopWaiting();
    setCodeSent(false);
    storeCode(QString());
    setMessage(QString(), m_isError);
    setFocus(QStringLiteral("email"));
}

void SignInViewModel::done()
{
    emit closeRequested();
}

void SignInViewModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
    emit canSendChanged();
    emit canVerifyChanged();
}

void SignInViewModel::setMessage(const QString &message, bool isError)
{
    if (message == m_message && isError == m_isError)
        return;
    // Text and flag share one signal, so both are set before it is emitted.
    m_message = message;
    m_isError = isError;
    emit messageChanged();
}

void SignInViewModel::setFocus(const QString &field)
{
    // Re-announced even when unchanged, so the view moves the focus back.
    m_focus = field;
    emit focusChanged();
}

void SignInViewModel::setCodeSent(bool sent)
{
    if (sent == m_codeSent)
        return;
    m_codeSent = sent;
    emit stepChanged();
    // Announced apart from the step, since the subtitle also changes with the address.
    emit subtitleChanged();
}
