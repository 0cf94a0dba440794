/*
 * Chains two asynchronous steps into one job: the verify request it adopts, then keepSignIn with
 * the token from the response. A failure in either step becomes the job's failure.
 */
#include "VerifyJob.h"

#include "AccountInfo.h"
#include "JsonRead.h"
#include "SignInKeeper.h"

#include <QJsonObject>

VerifyJob::VerifyJob(AccountJob *request, QString typedEmail, QObject *parent)
    : AccountJob(parent)
    , m_request(request)
    , m_typedEmail(std::move(typedEmail))
{
    request->setParent(this);
    connect(request, &AccountJob::failed, this, [this](const CloudError &error) { fail(error); });
    connect(request, &AccountJob::finished, this, [this](const QVariant &result) {
        const QJsonObject response = result.toJsonObject();
        // A response without an e-mail falls back to m_typedEmail. The response is captured by
        // value because success is reported later, from the callback.
        keepSignIn(this, JsonRead::string(response, QLatin1String("token")),
                   JsonRead::string(response, QLatin1String("email"), m_typedEmail), QString(),
                   [this, response] { succeed(QVariant::fromValue(AccountInfo::read(response))); },
                   [this](const CloudError &error) { fail(error); });
    });
}

VerifyJob::~VerifyJob()
{
    if (!isDone())
        cancel();
}

void VerifyJob::stop()
{
    if (m_request)
        m_request->cancel();
}
