#pragma once

#include "LineSplitter.h"
#include "StreamEvent.h"

#include <QList>

// Turns the bytes of a streamed reply, in whatever pieces they arrive, into
// events. After a final event (done, error, line too long) it reads nothing
// more. Subclasses say what one line means.
class EventReader
{
public:
    virtual ~EventReader() = default;

    // Appends the events that `bytes` complete to `events`.
    void feed(QByteArrayView bytes, QList<StreamEvent> &events);
    // The body ended: reads a last line that had no terminator.
    void finish(QList<StreamEvent> &events);
    // Whether a final event was produced.
    bool ended() const { return m_ended; }

protected:
    // Appends what `line` means to `events`; returns false after a final event.
    virtual bool readLine(QByteArrayView line, QList<StreamEvent> &events) = 0;

private:
    void settle(LineSplitter::Result result, QList<StreamEvent> &events);

    LineSplitter m_lines;
    bool m_ended = false;
};
