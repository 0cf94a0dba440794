#include "SseReader.h"

#include "JsonScan.h"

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
QString errorMessage(const JsonScan &error)
{
    if (error.isString())
        return error.toString();
    return error.member(QLatin1String("message")).toString();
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
    const JsonScan object = JsonScan::object(rest);
    if (object.isMissing())
        return true;
    const JsonScan choices = object.member(QLatin1String("choices"));
    if (choices.isMissing()) {
        // A server that fails in the middle of an answer says so with an
        // "error" member instead of "choices", then closes the stream: the
        // answer is incomplete, whether or not the error says why.
        const JsonScan error = object.member(QLatin1String("error"));
        if (error.isMissing() || error.isNull())
            return true;
        events.append({StreamEvent::Kind::error, errorMessage(error)});
        return false;
    }
    const JsonScan content =
        choices.first().member(QLatin1String("delta")).member(QLatin1String("content"));
    if (content.isString())
        events.append({StreamEvent::Kind::text, content.toString()});
    return true;
}
