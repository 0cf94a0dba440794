/*
 * Builds complete reply bodies for two chat stream formats, server-sent events and
 * newline-delimited JSON. The reply functions encode each text with their one-piece counterpart
 * and then add the format's end marker. words() supplies the pieces; joined again, they give the
 * original text.
 */
#include "StreamBodies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace StreamBodies {

QByteArray sseChunk(const QString &content)
{
    const QJsonObject delta{{QStringLiteral("content"), content}};
    const QJsonObject choice{{QStringLiteral("index"), 0}, {QStringLiteral("delta"), delta}};
    const QJsonObject event{{QStringLiteral("object"), QStringLiteral("chat.completion.chunk")},
                            {QStringLiteral("choices"), QJsonArray{choice}}};
    // Compact JSON escapes line feeds inside strings, so the event stays on one data line; the
    // blank line ends it.
    return "data: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n\n";
}

QByteArray sseReply(const QStringList &pieces)
{
    QByteArray body = "data: {\"choices\":[{\"index\":0,\"delta\":{\"role\":\"assistant\"}}]}\n\n";
    for (const QString &piece : pieces)
        body += sseChunk(piece);
    return body + "data: [DONE]\n\n";
}

QByteArray ndjsonLine(const QString &content)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"), content}};
    const QJsonObject line{{QStringLiteral("model"), QStringLiteral("test")},
                           {QStringLiteral("message"), message},
                           {QStringLiteral("done"), false}};
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray ndjsonReply(const QStringList &pieces)
{
    QByteArray body;
    for (const QString &piece : pieces)
        body += ndjsonLine(piece);
    return body + "{\"model\":\"test\",\"message\":{\"role\":\"assistant\",\"content\":\"\"},\"done\":true}\n";
}

QStringList words(const QString &text)
{
    QStringList pieces;
    QString current;
    // A space closes the current piece: "Hi to you" gives "Hi ", "to " and "you". Two spaces in a
    // row make a piece holding just a space.
    for (const QChar c : text) {
        current += c;
        if (c == QLatin1Char(' ')) {
            pieces.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

} // namespace StreamBodies
