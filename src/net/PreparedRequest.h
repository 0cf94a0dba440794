#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <utility>

// Everything about one HTTP request that a client decided: it is what gets
// sent, and describe() shows exactly that (with credentials masked).
struct PreparedRequest
{
    QByteArray method = "GET";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Longest wait for the next piece of the reply (nominal, see Timeouts).
    std::chrono::milliseconds timeout{60'000};

    // The header's value, or an empty array.
    QByteArray header(const QByteArray &name) const;
    void setHeader(const QByteArray &name, const QByteArray &value);
    void removeHeader(const QByteArray &name);
    // True when a key or token travels in the headers.
    bool carriesCredentials() const;

    // Method, address and timeout, the headers with keys and tokens masked,
    // then the JSON body indented.
    QString describe() const;
};

// `base` with `relative` ("api/chat", "models/x") appended as further path
// components, so an address that already has a path keeps it.
QUrl appendingPath(const QUrl &base, const QString &relative);
