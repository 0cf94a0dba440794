/*
 * Stores a cloud failure as a plain value and words it for the user on request. The private
 * constructor leaves it to the factories to fill the fields their kind uses, and description()
 * builds the sentence from those same fields. A new kind therefore needs both a factory and a case
 * in that switch.
 */
#include "CloudError.h"

#include "Config.h"
#include "DisplayText.h"


CloudError::CloudError(Kind kind, QString name, int status, QString text, std::optional<QUrl> buyURL)
    : m_kind(kind)
    , m_name(std::move(name))
    , m_status(status)
    , m_text(std::move(text))
    , m_buyURL(std::move(buyURL))
{
}

CloudError CloudError::noKey(const QString &name) { return {Kind::noKey, name}; }
CloudError CloudError::offline(const QString &name) { return {Kind::offline, name}; }
CloudError CloudError::badKey(const QString &name) { return {Kind::badKey, name}; }
CloudError CloudError::noCredit(const QString &name) { return {Kind::noCredit, name}; }
CloudError CloudError::rateLimited(const QString &name) { return {Kind::rateLimited, name}; }
CloudError CloudError::http(const QString &name, int status, const QString &body) { return {Kind::http, name, status, body}; }
// The name stays empty because the message is a whole sentence, shown without a prefix.
CloudError CloudError::server(const QString &message) { return {Kind::server, {}, 0, message}; }
CloudError CloudError::needsPlan(const QString &message, std::optional<QUrl> buyURL)
{
    return {Kind::needsPlan, {}, 0, message, std::move(buyURL)};
}
// Carries no text: the sentence depends on Config::accountOnly() at the time description() is
// called.
CloudError CloudError::signedOut() { return {Kind::signedOut, {}}; }

QString CloudError::description() const
{
    switch (m_kind) {
    case Kind::noKey:
        return QStringLiteral("No ") + m_name + QStringLiteral(" API key set. Add one in Settings.");
    case Kind::offline:
        return QStringLiteral("No internet connection. Can't reach ") + m_name + QStringLiteral(".");
    case Kind::badKey:
        return QStringLiteral("The ") + m_name + QStringLiteral(" API key isn't working. Check it in Settings.");
    case Kind::noCredit:
        return QStringLiteral("Your ") + m_name + QStringLiteral(" account has no credits. Add credits at ")
               + QLatin1String(xaiConsoleHost) + QStringLiteral(", or choose another AI from the menu.");
    case Kind::rateLimited:
        return m_name + QStringLiteral(" rate limit reached. Try again in a minute, or choose another AI.");
    case Kind::http:
        // With the name "Grok" and status 500 the text starts "Grok error 500: ", followed by as
        // much of the body as firstCharacters() lets through.
        return m_name + QStringLiteral(" error ") + QString::number(m_status) + QStringLiteral(": ")
               + DisplayText::firstCharacters(m_text);
    case Kind::server:
    case Kind::needsPlan:
        // A server's message is shown as far as an error text goes.
        return DisplayText::firstCharacters(m_text);
    case Kind::signedOut:
        return Config::accountOnly() ? QStringLiteral("You're signed out. Sign in to keep using Varnelo.")
                                     : QStringLiteral("Sign in to your Varnelo account in Settings > AI.");
    }
    // Each kind returns above, so this covers only a value outside the enum. Without a default
    // case, compilers can warn about a kind that was left out.
    return {};
}
