#pragma once

#include "AccountJob.h"

#include <QPointer>

// Checks a sign-in code ("api/v1/auth/verify" through the shared request
// step), then keeps the sign-in (see keepSignIn): the token, the e-mail the
// website names (else the one typed) and "MorvantaSignedIn". Finishes with
// the account's Info once the token is kept.
class VerifyJob : public AccountJob
{
    Q_OBJECT

public:
    // `request` is the verify request, whose result is the response object
    // (one that carries a token).
    VerifyJob(AccountJob *request, QString typedEmail, QObject *parent = nullptr);
    ~VerifyJob() override;

protected:
    void stop() override;

private:
    QPointer<AccountJob> m_request;
    QString m_typedEmail;
};
