#pragma once

#include "EventReader.h"

// Reads an OpenAI-compatible chat-completions stream (server-sent events).
// "data:" lines carry JSON chunks; the first choice's delta content is a text
// event, "[DONE]" ends the stream, and an event whose object has an "error"
// member and no "choices" ends it with that error's message. Any other line
// is skipped.
class SseReader : public EventReader
{
protected:
    bool readLine(QByteArrayView line, QList<StreamEvent> &events) override;
};
