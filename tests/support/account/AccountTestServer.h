#pragma once

#include "RecordedRequest.h"
#include "ScriptedResponse.h"
#include "TestHttpServer.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <chrono>

// A stand-in for Varnelo's account service on 127.0.0.1 (see TestHttpServer):
// e-mail sign-in with a code or a link, sign-out, signed-in web links, status,
// billing, and streamed chat completions. What it answers follows `script`,
// which a test may change at any time; a test can also force the next answer
// of one endpoint. Every request is recorded. The endpoints are matched by
// the end of the path, so the service may live below a path prefix.
class AccountTestServer : public QObject
{
    Q_OBJECT

public:
    struct Script
    {
        // The code "api/v1/auth/verify" accepts.
        QString code = QStringLiteral("123456");
        // The token a sign-in hands out.
        QString token = QStringLiteral("vt-test-token-7f3a9c");
        // The e-mail address the website reports after sign-in; empty: the one typed.
        QString email;
        // Answers to "api/v1/auth/wait" without a token before the link counts as used.
        int linkPolls = 1;
        // After those answers the link expires (410) instead of signing in.
        bool linkExpires = false;
        // The status members of "api/v1/me" and of a verify answer.
        QJsonObject status;
        // The answer of "api/v1/billing".
        QJsonObject billing;
        // The streamed reply of "v1/chat/completions", piece by piece.
        QStringList chatReply = {QStringLiteral("Hello"), QStringLiteral(" there.")};
        // Chat requests are answered 402 "no_plan".
        bool noPlan = false;
    };

    explicit AccountTestServer(std::chrono::milliseconds lifetime = std::chrono::seconds(30),
                               QObject *parent = nullptr);

    bool listen(quint16 port = 0);
    quint16 port() const { return m_http.port(); }
    // The service's address followed by `path`.
    QUrl url(const QString &path = QString()) const;
    void stop() { m_http.stop(); }

    Script script;
    // Tokens accepted in "Authorization: Bearer ..." (every token handed out joins).
    QSet<QString> validTokens;

    // The next request whose path ends with `endpoint` ("api/v1/me") gets
    // `response` instead of the scripted answer.
    void answerNext(const QByteArray &endpoint, const ScriptedResponse &response);

    const QList<RecordedRequest> &requests() const { return m_http.requests(); }
    QList<RecordedRequest> requestsTo(const QByteArray &endpoint) const;
    TestHttpServer &http() { return m_http; }

    // A status and a billing answer with every member set.
    static QJsonObject sampleStatus();
    static QJsonObject sampleBilling();

signals:
    void requestReceived();

private:
    ScriptedResponse answer(const RecordedRequest &request);
    ScriptedResponse start(const RecordedRequest &request);
    ScriptedResponse verify(const RecordedRequest &request);
    ScriptedResponse wait(const RecordedRequest &request);
    ScriptedResponse webLink(const RecordedRequest &request);
    ScriptedResponse chat();
    bool authorized(const RecordedRequest &request) const;
    QString bearer(const RecordedRequest &request) const;
    QJsonObject signedIn(const QString &typedEmail);

    struct LinkWait
    {
        QString email;
        int pollsLeft = 0; // answers without a token still to give
    };

    TestHttpServer m_http;
    QList<std::pair<QByteArray, ScriptedResponse>> m_forced;
    QHash<QString, LinkWait> m_waits;
    int m_nextWait = 0;
};
