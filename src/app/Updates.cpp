/*
 * Fetches a small JSON feed over HTTP, compares its version with the running one and emits the
 * result. The timer and checkUpdates() both lead to check(), which lets one exchange run at a
 * time. The exchange's signals fill m_status and m_body, then conclude() or the failure handler
 * passes an Outcome to report(). There m_userInitiated decides whether a result may be kept quiet.
 */
#include "Updates.h"

#include "AppBuildConfig.h"
#include "HttpExchange.h"
#include "PreparedRequest.h"
#include "WebAddress.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QVersionNumber>

namespace {

constexpr std::chrono::milliseconds feedTimeout{15'000};

} // namespace

Updates::Updates(const QUrl &feed, const QString &currentVersion, QObject *parent)
    : QObject(parent), m_feed(feed), m_currentVersion(currentVersion), m_timer(new QTimer(this))
{
    m_timer->setInterval(checkIntervalMs);
    connect(m_timer, &QTimer::timeout, this, [this] { check(false); });
}

Updates::~Updates() = default;

QUrl Updates::builtInFeed()
{
    return QUrl(QString::fromUtf8(VarneloAppBuild::updateFeed));
}

void Updates::start()
{
    if (!hasFeed() || m_timer->isActive())
        return;
    m_timer->start();
    check(false);
}

bool Updates::isScheduled() const
{
    return m_timer->isActive();
}

void Updates::checkUpdates()
{
    if (!hasFeed()) {
        // No exchange runs on this path, so the flag is set here to make report() emit.
        m_userInitiated = true;
        report({Outcome::Kind::noFeed, {}, {},
                QStringLiteral("This copy of Varnelo is updated by your package manager. Update your system's "
                               "packages to get the newest version.")});
        return;
    }
    check(true);
}

void Updates::check(bool userInitiated)
{
    // A check in flight answers for both.
    m_userInitiated = m_userInitiated || userInitiated;
    // The flag stays set until report(), so a manual request made during a scheduled check gets
    // that check's answer, whatever it is.
    if (m_exchange)
        return;
    PreparedRequest request;
    request.url = m_feed;
    request.timeout = feedTimeout;
    request.setHeader("Accept", "application/json");
    m_body.clear();
    m_status = 0;
    m_exchange = new HttpExchange(request, this);
    connect(m_exchange, &HttpExchange::headReceived, this, [this](int status) { m_status = status; });
    connect(m_exchange, &HttpExchange::bodyReceived, this, [this](const QByteArray &bytes) {
        // The size is tested before appending, so one chunk may pass the limit: 60,000 bytes plus
        // 10,000 gives 70,000, and later chunks are dropped.
        if (m_body.size() < 64 * 1024)
            m_body += bytes;
    });
    connect(m_exchange, &HttpExchange::completed, this, [this] {
        // Deleted later because the exchange is still emitting this signal.
        m_exchange->deleteLater();
        conclude(m_body, m_status);
    });
    connect(m_exchange, &HttpExchange::failed, this, [this](const NetworkError &error, bool) {
        m_exchange->deleteLater();
        report({Outcome::Kind::failed, {}, {},
                QStringLiteral("Varnelo could not check for updates. ") + error.description()});
    });
}

void Updates::conclude(const QByteArray &body, int status)
{
    // Invalid JSON gives an empty object, hence a null version, and ends as failed below.
    const QJsonObject feed = QJsonDocument::fromJson(body).object();
    const QString version = feed.value(QStringLiteral("version")).toString();
    const QUrl page(feed.value(QStringLiteral("page")).toString());
    const QVersionNumber offered = QVersionNumber::fromString(version);
    if (status != 200 || offered.isNull() || !WebAddress::isWebPage(page)) {
        report({Outcome::Kind::failed, {}, {},
                QStringLiteral("Varnelo could not check for updates. The update server sent an answer Varnelo "
                               "does not understand.")});
        return;
    }
    // Compared number by number, so 1.10.0 is newer than 1.9.0; an equal or older offer counts as
    // up to date.
    if (offered > QVersionNumber::fromString(m_currentVersion)) {
        report({Outcome::Kind::available, version, page,
                QStringLiteral("Varnelo %1 is available (you have %2). Click here to open its download page.")
                    .arg(version, m_currentVersion)});
    } else {
        report({Outcome::Kind::upToDate, version, {},
                QStringLiteral("Varnelo %1 is the newest version.").arg(m_currentVersion)});
    }
}

void Updates::report(Outcome outcome)
{
    const bool userInitiated = m_userInitiated;
    // Cleared before emitting, so the next scheduled check does not inherit it.
    m_userInitiated = false;
    if (!userInitiated) {
        // A scheduled check is a gentle reminder: a new version, once.
        if (outcome.kind != Outcome::Kind::available || outcome.version == m_announced)
            return;
        // Kept in memory only, and not set by manual checks.
        m_announced = outcome.version;
    }
    emit checked(outcome, userInitiated);
}
