/*
 * Turns one line of a server-sent event stream into at most one StreamEvent, appended to `events`.
 * The result is false once a line ends the stream, by "[DONE]" or an error message, and true when
 * the caller should go on. Lines it can't use are skipped without an event.
 */
#include "SseReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArrayView trimmedSpacesAndTabs(QByteArrayView text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.isEmpty() && blank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    return text;
}

// The message of an error event: "error"."message", or "error" itself when it
// is a string. Empty when the event carries no readable message.
QString errorMessage(const QJsonValue &error)
{
    if (error.isString())
        return error.toString();
    return error.toObject().value(QLatin1String("message")).toString();
}

} // namespace

bool SseReader::readLine(QByteArrayView line, QList<StreamEvent> &events)
{
    if (!line.startsWith("data:"))
        return true;
    const QByteArrayView rest = trimmedSpacesAndTabs(line.sliced(5));
    if (rest == "[DONE]") {
        events.append({StreamEvent::Kind::done, {}});
        return false;
    }
    // fromRawData() borrows the line's bytes instead of copying them, which is enough because
    // parsing ends within this statement.
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromRawData(rest.data(), rest.size()));
    if (!json.isObject())
        return true;
    const QJsonObject object = json.object();
    const auto choices = object.constFind(QLatin1String("choices"));
    if (choices == object.constEnd()) {
        const QString message = errorMessage(object.value(QLatin1String("error")));
        if (message.isEmpty())
            return true;
        events.append({StreamEvent::Kind::error, message});
        return false;
    }
    const QJsonArray array = choices->toArray();
    if (array.isEmpty())
        return true;
    // `{"choices":[{"delta":{"content":"Hi"}}]}` yields "Hi". A missing level reads as an empty
    // object, so a delta without string content, such as one with only a role, adds no event.
    const QJsonValue content =
        array.first().toObject().value(QLatin1String("delta")).toObject().value(QLatin1String("content"));
    if (content.isString())
        events.append({StreamEvent::Kind::text, content.toString()});
    return true;
}
