/*
 * Factories for common answers; fields they leave alone keep their defaults, such as status 200
 * and chunked framing.
 */
#include "ScriptedResponse.h"

ScriptedResponse ScriptedResponse::body(int status, const QByteArray &bytes, const QByteArray &contentType)
{
    ScriptedResponse response;
    response.status = status;
    response.headers = {{"Content-Type", contentType}};
    response.pieces = {{bytes, 0}};
    response.framing = Framing::contentLength;
    return response;
}

ScriptedResponse ScriptedResponse::stream(const QList<QByteArray> &pieces, int delayMs, const QByteArray &contentType)
{
    ScriptedResponse response;
    response.headers = {{"Content-Type", contentType}};
    // No pause before the first piece: three pieces at 50 ms get the delays 0, 50 and 50.
    for (const QByteArray &piece : pieces)
        response.pieces.append({piece, response.pieces.isEmpty() ? 0 : delayMs});
    return response;
}

ScriptedResponse ScriptedResponse::silence()
{
    ScriptedResponse response;
    response.noAnswer = true;
    return response;
}
