#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

// How the test server answers one request: a status, headers, and a body sent
// in pieces with pauses between them; or a body cut off by closing the
// connection; or no answer at all.
struct ScriptedResponse
{
    struct Piece
    {
        QByteArray bytes;
        int delayMs = 0; // pause before this piece is sent
    };

    enum class Framing {
        chunked,       // Transfer-Encoding: chunked, one HTTP chunk per piece
        contentLength, // Content-Length of the whole body
    };

    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QList<Piece> pieces;
    Framing framing = Framing::chunked;
    // After the pieces, close the connection without finishing the body.
    bool closeMidBody = false;
    // Never answer; the connection stays open until the server stops.
    bool noAnswer = false;

    // A whole body with a content type, sent in one piece.
    static ScriptedResponse body(int status, const QByteArray &bytes,
                                 const QByteArray &contentType = "application/json");
    // A body sent in the given pieces, `delayMs` apart.
    static ScriptedResponse stream(const QList<QByteArray> &pieces, int delayMs = 0,
                                   const QByteArray &contentType = "text/event-stream");
    static ScriptedResponse silence();
};
