/*
 * Turns loosely typed JSON members into C++ values by checking the member's type before converting
 * it. The optional readers keep "absent" apart from a real empty string or 0, and the readers with
 * defaults and the date reader build on them. Nothing is shared between calls, so they can run in
 * any order.
 */
#include "JsonRead.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace JsonRead {

QString string(const QJsonObject &object, QLatin1String key, const QString &fallback)
{
    return optionalString(object, key).value_or(fallback);
}

std::optional<QString> optionalString(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<double> number(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

bool boolean(const QJsonObject &object, QLatin1String key, bool fallback)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

QJsonObject object(const QJsonObject &object, QLatin1String key)
{
    return object.value(key).toObject();
}

qint64 truncated(const QJsonObject &object, QLatin1String key)
{
    // The fraction is dropped before the range checks: 12.9 becomes 12 and -12.9 becomes -12.
    const double value = std::trunc(number(object, key).value_or(0));
    // Keep far-out values inside the range so the conversion is defined.
    constexpr double low = double(std::numeric_limits<qint64>::min());
    // The largest qint64, 2^63 - 1, has no exact double and would round up to 2^63, which no
    // longer fits. This lower bound does fit, so anything from 9.2e18 up yields 9.2e18.
    constexpr double high = 9.2e18;
    if (value <= low)
        return std::numeric_limits<qint64>::min();
    if (value >= high)
        return qint64(high);
    return qint64(value);
}

QDateTime dateFromSeconds(double seconds)
{
    // Rounding to whole milliseconds keeps fractional seconds: 1.5 becomes 1500 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), QTimeZone::utc());
}

std::optional<QDateTime> positiveDate(const QJsonObject &object, QLatin1String key)
{
    const auto seconds = number(object, key);
    if (!seconds || *seconds <= 0)
        return std::nullopt;
    return dateFromSeconds(*seconds);
}

std::optional<QList<QJsonObject>> objectArray(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> elements;
    for (const QJsonValue &element : value.toArray()) {
        // One element of another type rejects the whole array, so [{}, 3] gives nullopt while []
        // gives an empty list.
        if (!element.isObject())
            return std::nullopt;
        elements.append(element.toObject());
    }
    return elements;
}

QJsonObject parseObject(const QByteArray &body)
{
    // A parse error leaves a null document, whose object() is empty, as it is for a top-level
    // array.
    return QJsonDocument::fromJson(body).object();
}

std::optional<QString> errorMessage(const QJsonObject &object)
{
    // The parameter hides the function of the same name, hence the JsonRead:: qualifier.
    std::optional<QString> message = optionalString(JsonRead::object(object, QLatin1String("error")), QLatin1String("message"));
    // An empty or blank message has nothing to tell the user.
    if (message && message->trimmed().isEmpty())
        return std::nullopt;
    return message;
}

} // namespace JsonRead
