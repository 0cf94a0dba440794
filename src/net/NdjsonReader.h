#pragma once

#include "EventReader.h"

// Reads an Ollama chat stream: one JSON object per line. A string "error"
// ends the stream with that message; "message"."content" is a text event;
// "done": true ends the stream (after the line's text). Lines that are not
// JSON objects are skipped.
class NdjsonReader : public EventReader
{
protected:
    bool readLine(QByteArrayView line, QList<StreamEvent> &events) override;
};
