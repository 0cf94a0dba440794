/*
 * Polls the website in a loop: poll() sends a request, its signals fill m_status and m_body, and
 * onCompleted() either ends the job or calls pause(), whose timer leads back to poll(). The next
 * request starts only after the previous one has ended, so one set of answer fields is enough.
 * Cancelling can fall between any two steps, so each step checks for it before going on.
 */
#include "LinkWaitJob.h"

#include "Account.h"
#include "Config.h"
#include "HttpExchange.h"
#include "JsonRead.h"
#include "Notifications.h"
#include "SignInKeeper.h"

#include <QJsonDocument>

using namespace std::chrono_literals;

LinkWaitJob::LinkWaitJob(QString waitKey, QString device, QString deviceID, QObject *parent)
    : AccountJob(parent)
    , m_waitKey(std::move(waitKey))
    , m_device(std::move(device))
    , m_deviceID(std::move(deviceID))
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(pollIntervalMs);
    connect(&m_pause, &QTimer::timeout, this, &LinkWaitJob::poll);
    // The first poll starts from the event loop, so an unusable address is
    // reported to a caller that has connected by then.
    QTimer::singleShot(0, this, &LinkWaitJob::poll);
}

LinkWaitJob::~LinkWaitJob() = default;

// A wait is either pausing or inside a request, so both are ended.
void LinkWaitJob::stop()
{
    m_pause.stop();
    if (m_exchange)
        m_exchange->abort();
}

void LinkWaitJob::poll()
{
    // Needed for the first poll too: its zero timer is not m_pause, so stop() does not reach it.
    if (isCancelled() || isDone())
        return;
    const auto url = Account::websiteURL(QStringLiteral("api/v1/auth/wait"));
    if (!url) {
        fail(Account::addressMissing());
        return;
    }
    PreparedRequest request;
    request.method = "POST";
    request.url = *url;
    request.timeout = 15s;
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("wait_key"), m_waitKey},
                                             {QStringLiteral("device"), m_device},
                                             {QStringLiteral("device_id"), m_deviceID}})
                       .toJson(QJsonDocument::Compact);

    // The body arrives in pieces that are appended, so the last answer must be cleared first.
    // Status 0 means that no answer has begun.
    m_status = 0;
    m_body.clear();
    ++m_polls;
    m_exchange = std::make_unique<HttpExchange>(request);
    connect(m_exchange.get(), &HttpExchange::headReceived, this, [this](int status) { m_status = status; });
    connect(m_exchange.get(), &HttpExchange::bodyReceived, this, [this](const QByteArray &bytes) { m_body += bytes; });
    connect(m_exchange.get(), &HttpExchange::completed, this, &LinkWaitJob::onCompleted);
    // A request without an answer is simply tried again after the pause.
    connect(m_exchange.get(), &HttpExchange::failed, this, &LinkWaitJob::pause);
}

void LinkWaitJob::onCompleted()
{
    const QJsonObject body = JsonRead::parseObject(m_body);
    const QString token = JsonRead::string(body, QLatin1String("token"));
    if (m_status == 200 && !token.isEmpty()) {
        // Never sign in for an owner that gave up meanwhile.
        if (isCancelled())
            return;
        // No pause is started here, so polling has ended while the token is being stored. The job
        // succeeds only once that is confirmed.
        keepSignIn(this, token, JsonRead::optionalString(body, QLatin1String("email")), QStringLiteral("link"),
                   [this] { succeed(); }, [this](const CloudError &error) { fail(error); });
        return;
    }
    if (m_status >= 400 && m_status <= 499) {
        fail(CloudError::server(
            JsonRead::errorMessage(body).value_or(QStringLiteral("This sign-in has expired. Send a new link."))));
        return;
    }
    // Reached by a 200 without a token or by a 503, for example. A body that is not JSON reads as
    // an empty object and so has no token.
    pause();
}

void LinkWaitJob::pause()
{
    if (!isCancelled() && !isDone())
        m_pause.start();
}
