/*
 * Turns each account action, such as signing in by code or link, signing out or reading account
 * details, into an AccountJob that the caller follows. The plain website calls share one path:
 * websiteURL checks the configured address, websiteRequest, directly or through jsonPost, builds
 * the request on it, and run pairs that with a reader that turns the JSON answer into the job's
 * result. A missing token or an unusable address also comes back as a job, a failing one, so
 * callers handle a single kind of outcome. The token is read from Config at each call and not kept
 * here, so a sign-in or sign-out counts from the next call on.
 */
#include "Account.h"

#include "AccountRequest.h"
#include "Config.h"
#include "JsonRead.h"
#include "LinkWaitJob.h"
#include "Notifications.h"
#include "Platform.h"
#include "SettingsStore.h"
#include "SignOutJob.h"
#include "VerifyJob.h"
#include "WebAddress.h"
#include "SystemInfo.h"
#include "Workspace.h"

#include <QCryptographicHash>
#include <QJsonDocument>

using namespace std::chrono_literals;

namespace {

// The name of the platform Varnelo runs on, as device labels show it.
QString platformName()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("Mac");
#else
    return QStringLiteral("Linux");
#endif
}

QByteArray jsonBody(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A request to the website path, or nullopt when the address is unusable.
std::optional<PreparedRequest> websiteRequest(const QByteArray &method, const QString &path,
                                              std::chrono::milliseconds timeout)
{
    const auto url = Account::websiteURL(path);
    if (!url)
        return std::nullopt;
    PreparedRequest request;
    request.method = method;
    request.url = *url;
    request.timeout = timeout;
    return request;
}

// A JSON POST without credentials (the sign-in requests).
std::optional<PreparedRequest> jsonPost(const QString &path, std::chrono::milliseconds timeout, const QJsonObject &body)
{
    auto request = websiteRequest("POST", path, timeout);
    if (request) {
        request->setHeader("Content-Type", "application/json");
        request->body = jsonBody(body);
    }
    return request;
}

void authorize(PreparedRequest &request, const QString &token)
{
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
}

// An empty request means that websiteURL refused the configured address, hence the fixed error.
// The builders can pass their optional on unchecked, but must test it themselves before adding a
// header.
AccountJob *run(const std::optional<PreparedRequest> &request, AccountRequest::Reader reader, QObject *parent)
{
    if (!request)
        return AccountJob::failing(Account::addressMissing(), parent);
    return new AccountRequest(*request, std::move(reader), parent);
}

// A signed-in GET of the website path: signedOut without a token.
AccountJob *fetch(const QString &path, AccountRequest::Reader reader, QObject *parent)
{
    const QString token = Config::accountToken();
    // Tested before the address, so someone who is signed out gets signedOut even when the website
    // address is unusable too.
    if (token.isEmpty())
        return AccountJob::failing(CloudError::signedOut(), parent);
    auto request = websiteRequest("GET", path, 10s);
    if (request)
        authorize(*request, token);
    return run(request, std::move(reader), parent);
}

} // namespace

Account::Account(const SystemInfo &systemInfo, BrowserOpener openInBrowser)
    : m_systemInfo(systemInfo)
    , m_openInBrowser(std::move(openInBrowser))
{
}

// The opener holds a reference to the platform's workspace, and openWebLink copies the opener into
// its reader. The platform must therefore outlive this object and the openWebLink jobs still
// running.
Account::Account(Platform &platform)
    : Account(platform.systemInfo(), [&workspace = platform.workspace()](const QUrl &url) { return workspace.openURL(url); })
{
}

std::optional<QUrl> Account::websiteURL(const QString &path)
{
    // Strict parsing makes a malformed address an invalid URL; the default mode would try to
    // repair it and might send requests to a host the user did not mean.
    const QUrl base(Config::accountURL(), QUrl::StrictMode);
    if (!WebAddress::isWebPage(base))
        return std::nullopt;
    return appendingPath(base, path);
}

CloudError Account::noSignIn()
{
    return CloudError::server(QStringLiteral("The website accepted the code but sent no sign-in."));
}

CloudError Account::addressMissing()
{
    return CloudError::server(QStringLiteral("Enter the Varnelo website address first."));
}

// Sends a request the caller has already completed: neither the website address nor the token is
// applied here.
AccountJob *Account::send(const PreparedRequest &request, QObject *parent)
{
    return new AccountRequest(request, {}, parent);
}

AccountJob *Account::startCode(const QString &email, QObject *parent)
{
    const auto request = jsonPost(QStringLiteral("api/v1/auth/start"), 30s, {{QStringLiteral("email"), email}});
    // The e-mail is captured by value because the reader runs when the answer arrives, after this
    // method has returned.
    return run(request, [email](const QJsonObject &response) -> QVariant {
        return JsonRead::string(response, QLatin1String("message"),
                                QStringLiteral("We sent a code to ") + email + QLatin1Char('.'));
    }, parent);
}

// Uses the same endpoint as startCode, but adds the device label and asks for a key to wait with.
// The message has a fallback text while the key has none, so check the key before passing it to
// waitForLink.
AccountJob *Account::startLink(const QString &email, QObject *parent) const
{
    const auto request = jsonPost(QStringLiteral("api/v1/auth/start"), 30s,
                                  {{QStringLiteral("email"), email},
                                   {QStringLiteral("device"), deviceLabel()},
                                   {QStringLiteral("wait"), true}});
    return run(request, [email](const QJsonObject &response) -> QVariant {
        LinkStart start;
        start.message = JsonRead::string(response, QLatin1String("message"),
                                         QStringLiteral("We sent a sign-in link to ") + email + QLatin1Char('.'));
        start.waitKey = JsonRead::optionalString(response, QLatin1String("wait_key"));
        return QVariant::fromValue(start);
    }, parent);
}

AccountJob *Account::verify(const QString &email, const QString &code, QObject *parent) const
{
    const auto request = jsonPost(QStringLiteral("api/v1/auth/verify"), 15s,
                                  {{QStringLiteral("email"), email},
                                   {QStringLiteral("code"), code},
                                   {QStringLiteral("device"), deviceLabel()},
                                   {QStringLiteral("device_id"), deviceID()}});
    // An answer without a token signs nobody in: the stored token and e-mail
    // stay as they were, and nothing is announced.
    AccountJob *requestJob = run(request, [](const QJsonObject &response) -> std::variant<QVariant, CloudError> {
        // Trimmed, so a token of nothing but spaces counts as missing.
        if (JsonRead::string(response, QLatin1String("token")).trimmed().isEmpty())
            return noSignIn();
        return QVariant(response);
    }, nullptr);
    // The caller's parent goes to the outer job only; the request job is created without one and
    // handed over together with the e-mail.
    return new VerifyJob(requestJob, email, parent);
}

AccountJob *Account::waitForLink(const QString &waitKey, QObject *parent) const
{
    return new LinkWaitJob(waitKey, deviceLabel(), deviceID(), parent);
}

AccountJob *Account::signOut(QObject *parent)
{
    return new SignOutJob(parent);
}

AccountJob *Account::openWebLink(const QString &next, QObject *parent) const
{
    const QString token = Config::accountToken();
    if (token.isEmpty())
        return AccountJob::failing(CloudError::signedOut(), parent);
    auto request = jsonPost(QStringLiteral("api/v1/web-link"), 10s, {{QStringLiteral("next"), next}});
    if (request)
        authorize(*request, token);
    // All three PageOpening values are results of a request that succeeded; a job error means the
    // link could not be fetched. The address comes from the response, so it must pass isWebPage
    // before it reaches the browser. An unset opener gives noBrowser, like one that reports
    // failure.
    return run(request, [open = m_openInBrowser](const QJsonObject &response) -> QVariant {
        const QUrl url(JsonRead::string(response, QLatin1String("url")), QUrl::StrictMode);
        if (!WebAddress::isWebPage(url))
            return QVariant::fromValue(PageOpening::noAddress);
        return QVariant::fromValue(open && open(url) ? PageOpening::opened : PageOpening::noBrowser);
    }, parent);
}

AccountJob *Account::fetchInfo(QObject *parent)
{
    return fetch(QStringLiteral("api/v1/me"), [](const QJsonObject &response) -> QVariant {
        return QVariant::fromValue(Info::read(response));
    }, parent);
}

AccountJob *Account::fetchBilling(QObject *parent)
{
    return fetch(QStringLiteral("api/v1/billing"), [](const QJsonObject &response) -> QVariant {
        return QVariant::fromValue(Billing::read(response));
    }, parent);
}

QString Account::deviceID() const
{
    return deviceIDFor(m_systemInfo.hardwareUUID());
}

// The same hardware UUID always gives the same 64 hex digits, and the UUID itself is not part of
// the result. Changing the prefix or the hash would give every device a new ID. Without a UUID the
// ID is empty, and verify sends it that way.
QString Account::deviceIDFor(const std::optional<QString> &hardwareUUID)
{
    if (!hardwareUUID)
        return {};
    const QByteArray input = "morvanta-mac:" + hardwareUUID->toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

QString Account::deviceLabel() const
{
    return deviceLabelFor(m_systemInfo.computerName());
}

QString Account::deviceLabelFor(const std::optional<QString> &computerName)
{
    // A computer named "desk" gives "Linux · desk" on Linux; without a name the platform stands
    // in, giving "Linux · Linux". A name that is present but empty is not replaced.
    return platformName() + QStringLiteral(" \u00B7 ") + computerName.value_or(platformName());
}
