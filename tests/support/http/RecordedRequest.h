#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <utility>

// One request as the test server received it.
struct RecordedRequest
{
    QByteArray method;
    // The path as sent, without the query.
    QByteArray path;
    QByteArray query;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of a header (case-insensitive name), or an empty array.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // The body parsed as a JSON object (empty when it is not one).
    QJsonObject json() const;
};
