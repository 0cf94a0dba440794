/*
 * Both ways of ending the website step, its answer or a stop, lead to one function that removes
 * the stored token through Config. That removal reports back through its own signals, and only
 * these decide whether the job succeeds or fails.
 */
#include "SignOutJob.h"

#include "Account.h"
#include "Config.h"
#include "HttpExchange.h"
#include "Notifications.h"
#include "SecretJob.h"

#include <QPointer>

#include <QTimer>

using namespace std::chrono_literals;

SignOutJob::SignOutJob(QObject *parent)
    : AccountJob(parent)
{
    const auto url = Account::websiteURL(QStringLiteral("api/v1/logout"));
    const QString token = Config::accountToken();
    if (!url || token.isEmpty()) {
        // Deferred to the event loop, so the caller can connect to this job before the token
        // removal starts.
        QTimer::singleShot(0, this, &SignOutJob::complete);
        return;
    }
    PreparedRequest request;
    request.method = "POST";
    request.url = *url;
    request.timeout = 5s;
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    m_exchange = std::make_unique<HttpExchange>(request);
    connect(m_exchange.get(), &HttpExchange::completed, this, &SignOutJob::complete);
    connect(m_exchange.get(), &HttpExchange::failed, this, &SignOutJob::complete);
}

SignOutJob::~SignOutJob()
{
    if (!isDone())
        cancel();
}

void SignOutJob::stop()
{
    if (m_exchange)
        m_exchange->abort();
    complete();
}

void SignOutJob::complete()
{
    // An answer, a network failure and stop() can each arrive here, even one after another; the
    // first starts the removal and the later ones return.
    if (m_signedOut)
        return;
    m_signedOut = true;
    // The removal outlives this job: a sign-out whose owner stopped waiting
    // still happens.
    SecretJob *removal = Config::storeTrimmed(QString(), Config::Key::accountToken, nullptr);
    const QPointer<SignOutJob> self(this);
    // The removal is its own context object, so this handler still runs after the job is gone;
    // self is then null and only the report is skipped.
    connect(removal, &SecretJob::finished, removal, [removal, self] {
        removal->deleteLater();
        Notifications::postSignedOut();
        if (self)
            self->succeed();
    });
    connect(removal, &SecretJob::failed, removal, [removal, self](const SecretError &error) {
        removal->deleteLater();
        if (self)
            self->fail(CloudError::server(QStringLiteral("This computer is still signed in. ") + error.description()));
    });
}
