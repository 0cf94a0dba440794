#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// A failure of the OpenAI-compatible client (Gemini, Grok, the account
// service) or of any account-service call. description() is the sentence the
// user sees; the signed-out text depends on the build and is chosen when read.
class CloudError
{
public:
    enum class Kind { noKey, offline, badKey, noCredit, rateLimited, http, server, needsPlan, signedOut };

    static CloudError noKey(const QString &name);
    static CloudError offline(const QString &name);
    static CloudError badKey(const QString &name);
    static CloudError noCredit(const QString &name);
    static CloudError rateLimited(const QString &name);
    static CloudError http(const QString &name, int status, const QString &body);
    static CloudError server(const QString &message);
    static CloudError needsPlan(const QString &message, std::optional<QUrl> buyURL);
    static CloudError signedOut();

    // The host of the xAI console named in the no-credits text.
    static constexpr auto xaiConsoleHost = "console.x.ai";

    Kind kind() const { return m_kind; }
    // The backend name (noKey, offline, badKey, noCredit, rateLimited, http).
    QString name() const { return m_name; }
    int status() const { return m_status; }
    // The response body (http) or the message (server, needsPlan).
    QString text() const { return m_text; }
    std::optional<QUrl> buyURL() const { return m_buyURL; }

    QString description() const;

    friend bool operator==(const CloudError &, const CloudError &) = default;

private:
    CloudError(Kind kind, QString name, int status = 0, QString text = {}, std::optional<QUrl> buyURL = {});

    Kind m_kind;
    QString m_name;
    int m_status = 0;
    QString m_text;
    std::optional<QUrl> m_buyURL;
};
