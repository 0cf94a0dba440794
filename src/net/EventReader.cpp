#include "EventReader.h"

void EventReader::feed(QByteArrayView bytes, QList<StreamEvent> &events)
{
    if (m_ended)
        return;
    settle(m_lines.push(bytes, [&](QByteArrayView line) { return readLine(line, events); }), events);
}

void EventReader::finish(QList<StreamEvent> &events)
{
    if (m_ended)
        return;
    settle(m_lines.finish([&](QByteArrayView line) { return readLine(line, events); }), events);
    m_ended = true;
}

void EventReader::settle(LineSplitter::Result result, QList<StreamEvent> &events)
{
    if (result == LineSplitter::Result::tooLong) {
        events.append({StreamEvent::Kind::lineTooLong, {}});
        m_ended = true;
    } else if (result == LineSplitter::Result::stopped) {
        m_ended = true;
    }
}
