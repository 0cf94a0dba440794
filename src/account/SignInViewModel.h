#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class Account;
class AccountJob;

// The sign-in window's content: an e-mail address, then the wait for the
// sign-in link while the six-digit code from the same e-mail can be typed,
// then (after the link) a confirmation. A fresh model is made for every
// opening of the window. The view binds to the properties and calls the
// operations; every text it shows comes from here.
class SignInViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged FINAL)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged FINAL)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY stepChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged FINAL)
    Q_PROPERTY(bool isError READ isError NOTIFY messageChanged FINAL)
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged FINAL)
    Q_PROPERTY(bool linkSignedIn READ linkSignedIn NOTIFY linkSignedInChanged FINAL)
    // "email", "code" or empty: the field that should have the keyboard focus.
    Q_PROPERTY(QString focus READ focus NOTIFY focusChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY stepChanged FINAL)
    Q_PROPERTY(QString hotkey READ hotkey CONSTANT FINAL)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged FINAL)
    Q_PROPERTY(QString sendTitle READ sendTitle NOTIFY busyChanged FINAL)
    Q_PROPERTY(QString verifyTitle READ verifyTitle NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged FINAL)
    Q_PROPERTY(bool canVerify READ canVerify NOTIFY canVerifyChanged FINAL)
    // The stored address shown on the confirmation screen.
    Q_PROPERTY(QString signedInEmail READ signedInEmail NOTIFY linkSignedInChanged FINAL)

public:
    static constexpr int codeLength = 6;

    // `account` must outlive the model.
    // `hotkey` names the key the closing hint asks the user to double-tap.
    SignInViewModel(const Account &account, QString hotkey, QObject *parent = nullptr);
    ~SignInViewModel() override;

    // Trimmed of blanks, it holds "@" and the last non-empty piece after an
    // "@" holds a ".".
    static bool isPlausibleAddress(const QString &address);
    // Only the characters that are numbers, at most the first six.
    static QString filteredCode(const QString &text);

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString code() const { return m_code; }
    // Stores the filtered code; a complete code signs in at once.
    void setCode(const QString &code);
    bool codeSent() const { return m_codeSent; }
    bool busy() const { return m_busy; }
    QString message() const { return m_message; }
    bool isError() const { return m_isError; }
    bool waiting() const { return !m_waitJob.isNull(); }
    bool linkSignedIn() const { return m_linkSignedIn; }
    QString focus() const { return m_focus; }
    QString title() const;
    QString hotkey() const { return m_hotkey; }
    QString subtitle() const;
    QString sendTitle() const;
    QString verifyTitle() const;
    bool canSend() const;
    bool canVerify() const;
    QString signedInEmail() const;

    // "Continue with email", Return in the address field, "Send a new email".
    Q_INVOKABLE void send();
    // "Sign in", Return in the code field, a complete code.
    Q_INVOKABLE void verify();
    // "Use another email": stops waiting for the link and returns to the address.
    Q_INVOKABLE void useAnotherEmail();
    // "Done" on the confirmation screen.
    Q_INVOKABLE void done();

signals:
    void emailChanged();
    void codeChanged();
    void stepChanged();
    void busyChanged();
    void messageChanged();
    void waitingChanged();
    void linkSignedInChanged();
    void focusChanged();
    void subtitleChanged();
    void canSendChanged();
    void canVerifyChanged();
    // The confirmation's "Done": the window closes itself.
    void closeRequested();

private:
    void startWaiting(const QString &waitKey);
    void stopWaiting();
    void setBusy(bool busy);
    void setMessage(const QString &message, bool isError);
    void setFocus(const QString &field);
    void setCodeSent(bool sent);
    void storeCode(const QString &code);
    QString trimmedEmail() const { return m_email.trimmed(); }

    const Account &m_account;
    const QString m_hotkey;
    QString m_email;
    QString m_code;
    bool m_codeSent = false;
    bool m_busy = false;
    QString m_message;
    bool m_isError = false;
    QPointer<AccountJob> m_waitJob;
    bool m_linkSignedIn = false;
    QString m_focus = QStringLiteral("email");
};
