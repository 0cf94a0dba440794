#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Reply bodies in the formats the streaming clients read, for test servers.
namespace StreamBodies {

// One OpenAI-compatible chunk event carrying `content` in the first choice's delta.
QByteArray sseChunk(const QString &content);
// A role-only first chunk, a chunk per piece, then "data: [DONE]".
QByteArray sseReply(const QStringList &pieces);
// One Ollama stream line with a message content and "done" false.
QByteArray ndjsonLine(const QString &content);
// A line per piece, then a final line with "done": true.
QByteArray ndjsonReply(const QStringList &pieces);
// `text` cut into pieces of whole words (spaces kept), as a model streams them.
QStringList words(const QString &text);

} // namespace StreamBodies
