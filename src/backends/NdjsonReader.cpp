/*
 * Turns one line of a streamed Ollama reply into events and returns false when reading should
 * stop, after an error or "done". A line that is not a JSON object is skipped. An error hides any
 * text beside it, while a last line with text yields the text first, then done.
 */
#include "NdjsonReader.h"

#include <QJsonDocument>
#include <QJsonObject>

bool NdjsonReader::readLine(QByteArrayView line, QList<StreamEvent> &events)
{
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), line.size()));
    if (!json.isObject())
        return true;
    const QJsonObject object = json.object();
    const QJsonValue error = object.value(QLatin1String("error"));
    if (error.isString()) {
        events.append({StreamEvent::Kind::error, error.toString()});
        return false;
    }
    const QJsonValue content = object.value(QLatin1String("message")).toObject().value(QLatin1String("content"));
    if (content.isString())
        events.append({StreamEvent::Kind::text, content.toString()});
    if (object.value(QLatin1String("done")).toBool(false)) {
        events.append({StreamEvent::Kind::done, {}});
        return false;
    }
    return true;
}
