/*
 * Turns one line of a chat stream into events, returning false once an error or done event has
 * been appended.
 */
#include "NdjsonReader.h"

#include "JsonScan.h"

bool NdjsonReader::readLine(QByteArrayView line, QList<StreamEvent> &events)
{
    const JsonScan object = JsonScan::object(line);
    if (object.isMissing())
        return true;
    const JsonScan error = object.member(QLatin1String("error"));
    if (error.isString()) {
        events.append({StreamEvent::Kind::error, error.toString()});
        return false;
    }
    // A missing "message" yields a missing "content", so such a line adds no text but is still
    // checked for "done".
    const JsonScan content = object.member(QLatin1String("message")).member(QLatin1String("content"));
    if (content.isString())
        events.append({StreamEvent::Kind::text, content.toString()});
    if (object.member(QLatin1String("done")).isTrue()) {
        events.append({StreamEvent::Kind::done, {}});
        return false;
    }
    return true;
}
