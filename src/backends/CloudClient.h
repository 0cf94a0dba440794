#pragma once

#include "ChatMessage.h"
#include "PreparedRequest.h"

#include <QString>
#include <QUrl>

class BackendError;
class ConnectionCheck;
class QObject;
class StreamJob;

// Everything needed to talk to one OpenAI-compatible backend: Gemini, Grok or
// the Varnelo account service. Built afresh from the settings for every
// request, so a changed setting applies at once. Its failures are CloudError
// values (or a transport error passed on unchanged while a body is read).
struct CloudClient
{
    QString name;
    QUrl chatURL;
    QString key;
    QString model;
    PreparedRequest checkRequest;

    // Default base addresses; VARNELO_GEMINI_BASE_URL and VARNELO_XAI_BASE_URL
    // replace the first two when set.
    static constexpr auto geminiBaseURL = "https://generativelanguage.googleapis.com/v1beta/";
    static constexpr auto xaiBaseURL = "https://api.x.ai/v1/";
    // Used when the account address does not parse: a host that never resolves.
    static constexpr auto placeholderAccountBaseURL = "https://account.varnelo.invalid/";
    static constexpr auto accountName = "Varnelo";

    static CloudClient gemini();
    static CloudClient grok();
    static CloudClient account();

    bool isAccount() const { return name == QLatin1String(accountName); }

    // The streamed chat request for `messages`; `kind` ("rewrite", "reply",
    // "meaning") reaches only the account service.
    PreparedRequest streamRequest(const ChatMessages &messages, const QString &kind) const;

    // Streams the reply; without a key it fails at once (noKey, or signedOut
    // for the account service) and sends nothing.
    StreamJob *stream(const ChatMessages &messages, const QString &kind, QObject *parent = nullptr) const;

    // Whether checkRequest answers 200 within 5 seconds; false without a key.
    ConnectionCheck *checkConnection(QObject *parent = nullptr) const;

    // The error for a non-200 status with its error body.
    BackendError statusFailure(int status, const QString &body) const;
};
