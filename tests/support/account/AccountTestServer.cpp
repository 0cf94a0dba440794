/*
 * Plays an account service by turning each HTTP request into an answer computed from the current
 * script. A request first meets the forced answers, then the sign-in endpoints, which need no
 * token, and then the endpoints that demand a valid bearer token. Signing in by code or by link
 * adds the script's token to the set of valid ones, and signing out removes it. Link sign-in also
 * keeps a pending entry per key between the start request and the polls that follow.
 */
#include "AccountTestServer.h"

#include "StreamBodies.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

ScriptedResponse json(int status, const QJsonObject &object)
{
    return ScriptedResponse::body(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Nests the message as {"error":{"message":"..."}}, the shape the no_plan answer also uses with
// extra members.
ScriptedResponse websiteError(int status, const QString &message)
{
    return json(status, {{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message}}}});
}

// The added slash makes the match fall on whole path segments: "/base/api/v1/me" ends with
// "api/v1/me", while "/base/xapi/v1/me" does not count.
bool endsWithEndpoint(const QByteArray &path, const QByteArray &endpoint)
{
    return path == "/" + endpoint || path.endsWith("/" + endpoint);
}

} // namespace

AccountTestServer::AccountTestServer(std::chrono::milliseconds lifetime, QObject *parent)
    : QObject(parent)
    , m_http(lifetime)
{
    script.status = sampleStatus();
    script.billing = sampleBilling();
    // The script is read again for each request, so a change made by a test counts from the next
    // request on.
    m_http.setFallback([this](const RecordedRequest &request) { return answer(request); });
    connect(&m_http, &TestHttpServer::requestReceived, this, &AccountTestServer::requestReceived);
}

bool AccountTestServer::listen(quint16 port)
{
    return m_http.listen(port);
}

QUrl AccountTestServer::url(const QString &path) const
{
    return m_http.url(path);
}

void AccountTestServer::answerNext(const QByteArray &endpoint, const ScriptedResponse &response)
{
    // Entries wait in the order they were added, so two for the same endpoint answer two requests
    // in turn.
    m_forced.append({endpoint, response});
}

// Returns copies in recorded order, so the result does not change when further requests come in.
QList<RecordedRequest> AccountTestServer::requestsTo(const QByteArray &endpoint) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : requests()) {
        if (endsWithEndpoint(request.path, endpoint))
            found.append(request);
    }
    return found;
}

// The percentages cover both a fraction (37.5) and a whole number (12). The usage text is fixed
// and does not follow them when a test edits the limits. The dashboard address is a relative path
// that the client has to resolve.
QJsonObject AccountTestServer::sampleStatus()
{
    return {
        {QStringLiteral("email"), QStringLiteral("rina@example.com")},
        {QStringLiteral("name"), QStringLiteral("Rina Akter")},
        {QStringLiteral("plan_name"), QStringLiteral("Pro")},
        {QStringLiteral("state"), QStringLiteral("active")},
        {QStringLiteral("message"), QStringLiteral("Your plan renews automatically.")},
        {QStringLiteral("usage_text"), QStringLiteral("37% of this 5-hour window used")},
        {QStringLiteral("period_end"), 1767225600},
        {QStringLiteral("dashboard_url"), QStringLiteral("/dashboard")},
        {QStringLiteral("limits"),
         QJsonObject{{QStringLiteral("5h"), QJsonObject{{QStringLiteral("percent"), 37.5},
                                                        {QStringLiteral("resets_at"), 1765000000}}},
                     {QStringLiteral("week"), QJsonObject{{QStringLiteral("percent"), 12},
                                                          {QStringLiteral("resets_at"), 1765400000}}}}},
    };
}

QJsonObject AccountTestServer::sampleBilling()
{
    // The yearly figure is passed in, not computed, so keep it in step with the fixed discount of
    // 20: 400 * 12 = 4800, less 20% is 3840, and 900 * 12 = 10800, less 20% is 8640.
    const auto plan = [](const char *code, const char *name, int monthly, int yearly, bool current) {
        return QJsonObject{{QStringLiteral("code"), QLatin1String(code)},
                           {QStringLiteral("name"), QLatin1String(name)},
                           {QStringLiteral("description"), QStringLiteral("For everyday writing.")},
                           {QStringLiteral("monthly"), monthly},
                           {QStringLiteral("yearly"), yearly},
                           {QStringLiteral("yearly_discount"), 20},
                           {QStringLiteral("current"), current},
                           {QStringLiteral("path"), QStringLiteral("/buy/") + QLatin1String(code)}};
    };
    return {
        {QStringLiteral("plan"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Pro")},
                                             {QStringLiteral("state"), QStringLiteral("active")},
                                             {QStringLiteral("message"), QStringLiteral("Renews on 1 January.")},
                                             {QStringLiteral("ends"), 1767225600},
                                             {QStringLiteral("team"), QStringLiteral("")}}},
        {QStringLiteral("payments"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), 9001},
                                {QStringLiteral("date"), 1764547200},
                                {QStringLiteral("plan"), QStringLiteral("Pro")},
                                {QStringLiteral("what"), QStringLiteral("Pro, monthly")},
                                {QStringLiteral("billing"), QStringLiteral("monthly")},
                                {QStringLiteral("amount"), 900},
                                {QStringLiteral("status"), QStringLiteral("paid")},
                                {QStringLiteral("ends"), 1767225600}}}},
        {QStringLiteral("plans"), QJsonArray{plan("basic", "Basic", 400, 3840, false), plan("pro", "Pro", 900, 8640, true)}},
    };
}

ScriptedResponse AccountTestServer::answer(const RecordedRequest &request)
{
    // The first matching entry is taken out as it is used, so it answers one request; entries for
    // other endpoints stay queued. This comes before the token check and ignores the HTTP method,
    // so a forced answer also reaches a request that would otherwise get 401.
    for (qsizetype i = 0; i < m_forced.size(); ++i) {
        if (endsWithEndpoint(request.path, m_forced.at(i).first))
            return m_forced.takeAt(i).second;
    }
    // The method must match too. A GET to "api/v1/auth/start" falls through to the token check and
    // gets 401 without a valid token, or 404 with one.
    const auto is = [&request](const char *method, const QByteArray &endpoint) {
        return request.method == method && endsWithEndpoint(request.path, endpoint);
    };
    if (is("POST", "api/v1/auth/start"))
        return start(request);
    if (is("POST", "api/v1/auth/verify"))
        return verify(request);
    if (is("POST", "api/v1/auth/wait"))
        return wait(request);
    if (is("POST", "v1/chat/completions"))
        return authorized(request) ? chat() : websiteError(401, QStringLiteral("Sign in again."));
    if (!authorized(request))
        return websiteError(401, QStringLiteral("Sign in again."));
    if (is("POST", "api/v1/logout")) {
        // Only the token that was sent is dropped; other tokens stay valid, and a repeated logout
        // with this one gets 401.
        validTokens.remove(bearer(request));
        return json(200, {});
    }
    if (is("POST", "api/v1/web-link"))
        return webLink(request);
    if (is("GET", "api/v1/me"))
        return json(200, script.status);
    if (is("GET", "api/v1/billing"))
        return json(200, script.billing);
    return websiteError(404, QStringLiteral("Not found."));
}

ScriptedResponse AccountTestServer::start(const RecordedRequest &request)
{
    const QJsonObject body = request.json();
    const QString email = body.value(QLatin1String("email")).toString();
    if (!email.contains(QLatin1Char('@')))
        return websiteError(400, QStringLiteral("Enter a valid e-mail address."));
    if (body.value(QLatin1String("wait")).toBool()) {
        // Keys count up from "wait-1", so several link sign-ins can be pending at once. The number
        // of polls is copied here, and changing linkPolls later does not affect a wait already
        // begun.
        const QString key = QStringLiteral("wait-%1").arg(++m_nextWait);
        m_waits.insert(key, {email, script.linkPolls});
        return json(200, {{QStringLiteral("message"), QStringLiteral("Check your e-mail for the sign-in link.")},
                          {QStringLiteral("wait_key"), key}});
    }
    return json(200, {{QStringLiteral("message"), QStringLiteral("Check your e-mail for the code.")}});
}

// Builds on the scripted status, replacing its e-mail and adding the token. The script itself is
// left alone, so "api/v1/me" goes on reporting the e-mail in script.status, even if another one
// was typed.
QJsonObject AccountTestServer::signedIn(const QString &typedEmail)
{
    validTokens.insert(script.token);
    QJsonObject answer = script.status;
    answer.insert(QStringLiteral("token"), script.token);
    answer.insert(QStringLiteral("email"), script.email.isEmpty() ? typedEmail : script.email);
    return answer;
}

ScriptedResponse AccountTestServer::verify(const RecordedRequest &request)
{
    // No earlier start request is required: the code is compared with the script alone, and the
    // e-mail is taken as sent.
    const QJsonObject body = request.json();
    if (body.value(QLatin1String("code")).toString() != script.code)
        return websiteError(400, QStringLiteral("That code isn't right. Check the e-mail and try again."));
    return json(200, signedIn(body.value(QLatin1String("email")).toString()));
}

ScriptedResponse AccountTestServer::wait(const RecordedRequest &request)
{
    const QString key = request.json().value(QLatin1String("wait_key")).toString();
    const auto found = m_waits.find(key);
    if (found == m_waits.end())
        return websiteError(404, QStringLiteral("This sign-in link is no longer valid."));
    // With linkPolls at 1, the first poll answers pending, the second signs in or expires, and a
    // third gets 404 because the key is gone. With 0, the first poll already settles it.
    if (found->pollsLeft > 0) {
        --found->pollsLeft;
        return json(200, {{QStringLiteral("pending"), true}});
    }
    // Copied out because erasing the entry invalidates the iterator.
    const QString email = found->email;
    m_waits.erase(found);
    // Checked after the erase, so an expired link uses up its key just as a successful one does.
    // The flag is read at this moment, so a test may set it while the link is pending.
    if (script.linkExpires)
        return websiteError(410, QStringLiteral("This sign-in link has expired."));
    return json(200, signedIn(email));
}

ScriptedResponse AccountTestServer::webLink(const RecordedRequest &request)
{
    // The requested path is placed below the service's own address. Setting the query then
    // replaces any query that came with it.
    QUrl page = url(request.json().value(QLatin1String("next")).toString());
    page.setQuery(QStringLiteral("session=one-time-login"));
    return json(200, {{QStringLiteral("url"), page.toString()}});
}

ScriptedResponse AccountTestServer::chat()
{
    // The token has been checked by now, so a request without a valid one gets 401 even when
    // noPlan is set. The purchase address is made absolute with the server's own address.
    if (script.noPlan) {
        return json(402, {{QStringLiteral("error"),
                           QJsonObject{{QStringLiteral("code"), QStringLiteral("no_plan")},
                                       {QStringLiteral("message"), QStringLiteral("Your trial has ended. Choose a plan to keep writing.")},
                                       {QStringLiteral("buy_url"), url(QStringLiteral("/pricing")).toString()}}}});
    }
    return ScriptedResponse::stream({StreamBodies::sseReply(script.chatReply)});
}

QString AccountTestServer::bearer(const RecordedRequest &request) const
{
    const QByteArray value = request.header("Authorization");
    // The prefix is 7 characters long with its space and is compared case-sensitively. Any other
    // scheme, or no header, gives a null string.
    return value.startsWith("Bearer ") ? QString::fromUtf8(value.mid(7)) : QString();
}

bool AccountTestServer::authorized(const RecordedRequest &request) const
{
    const QString token = bearer(request);
    // A missing header yields an empty token, which is refused whatever the set contains.
    return !token.isEmpty() && validTokens.contains(token);
}
