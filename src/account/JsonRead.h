#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// Lenient readers for the account service's JSON: a member that is missing or
// of another type reads as absent (or the given default). None of them fails.
namespace JsonRead {

QString string(const QJsonObject &object, QLatin1String key, const QString &fallback = {});
std::optional<QString> optionalString(const QJsonObject &object, QLatin1String key);
std::optional<double> number(const QJsonObject &object, QLatin1String key);
bool boolean(const QJsonObject &object, QLatin1String key, bool fallback = false);
// The member when it is an object; an empty object otherwise.
QJsonObject object(const QJsonObject &object, QLatin1String key);
// The number truncated toward zero (and held inside the integer range); 0
// when it is not a number.
qint64 truncated(const QJsonObject &object, QLatin1String key);

// The date `seconds` after 1970-01-01 00:00:00 UTC.
QDateTime dateFromSeconds(double seconds);
// A date from a number of seconds greater than 0; absent for 0, a negative
// number, a missing member or another type.
std::optional<QDateTime> positiveDate(const QJsonObject &object, QLatin1String key);

// The elements when the member is an array whose every element is an object;
// nullopt otherwise.
std::optional<QList<QJsonObject>> objectArray(const QJsonObject &object, QLatin1String key);

// The body parsed as a JSON object; an empty object when it is not one.
QJsonObject parseObject(const QByteArray &body);

// The member "error"."message" when it is a string with something to show
// (not empty or blank).
std::optional<QString> errorMessage(const QJsonObject &object);

} // namespace JsonRead
