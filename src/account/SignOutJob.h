#pragma once

#include "AccountJob.h"

#include <memory>

class HttpExchange;

// Signs this computer out: tells the website ("api/v1/logout", 5 seconds at
// most) when a token is stored and the address is usable, ignores its answer,
// then removes the token wherever it is kept and posts "MorvantaSignedOut".
// The e-mail address stays. It fails only when the token could not be removed
// (a locked or vanished keyring): then nothing is posted and the sentence
// says this computer is still signed in. Cancelling (or destroying) it only stops waiting for
// the website: the sign-out itself still happens, without a report.
class SignOutJob : public AccountJob
{
    Q_OBJECT

public:
    explicit SignOutJob(QObject *parent = nullptr);
    ~SignOutJob() override;

protected:
    void stop() override;

private:
    void complete();

    std::unique_ptr<HttpExchange> m_exchange;
    bool m_signedOut = false;
};
