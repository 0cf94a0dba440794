#include "Typewriter.h"

#include "Graphemes.h"

#include <algorithm>
#include <cmath>

Typewriter::Typewriter(TextHandler onText, Clock clock)
    : m_onText(std::move(onText))
    , m_clock(clock ? std::move(clock) : Clock(&Typewriter::steadyClock))
{
    m_last = m_clock();
    m_timer.setInterval(tickInterval);
    m_timer.setTimerType(Qt::PreciseTimer);
    // The timer is the connection's context: it dies with this instance, so a
    // tick never reaches a destroyed typewriter.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { step(); });
}

double Typewriter::steadyClock()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Typewriter::push(const QString &text)
{
    append(text);
    if (m_timer.isActive())
        return;
    m_last = m_clock();
    m_budget = 1.0;
    m_timer.start();
    step();
}

void Typewriter::stop()
{
    m_chunks.clear();
    m_head = m_end;
    m_chunksStart = m_end;
    m_ends.clear();
    m_timer.stop();
    m_budget = 0.0;
}

void Typewriter::flush()
{
    const QString rest = pendingText();
    stop();
    if (!rest.isEmpty() && m_onText)
        m_onText(rest);
}

QString Typewriter::pendingText() const
{
    return m_ends.empty() ? QString() : queuedFrom(m_head);
}

void Typewriter::step()
{
    const double now = m_clock();
    const double dt = now - m_last;
    m_last = now;
    const qsizetype n = pendingCount();
    const double rate = std::max(double(n) / catchUp, minPerSecond);
    m_budget += rate * std::min(dt, maxStep);
    const qsizetype take = std::min<qsizetype>(n, qsizetype(std::trunc(m_budget)));

    QString piece;
    if (take > 0) {
        m_budget -= double(take);
        piece = this->take(take);
    }
    if (m_ends.empty()) {
        m_timer.stop();
        m_budget = 0.0;
    }
    // Last, so that a handler may push, stop or even destroy this instance.
    if (take > 0 && m_onText)
        m_onText(piece);
}

void Typewriter::append(const QString &text)
{
    if (text.isEmpty())
        return;
    // The last queued character may continue in the new text (a combining
    // mark, a skin-tone modifier, the second half of a flag arriving in the
    // next piece), so it is segmented again together with the new text.
    // Boundaries before it cannot change. This costs the new text plus one
    // character, never the whole queue.
    qint64 segmentStart = m_end;
    QString segment;
    if (m_ends.empty()) {
        segment = text;
    } else {
        m_ends.pop_back();
        segmentStart = m_ends.empty() ? m_head : m_ends.back();
        segment = queuedFrom(segmentStart) + text;
    }
    m_chunks.push_back(text);
    m_end += text.size();
    Graphemes::forEachEnd(segment, [&](qsizetype end) { m_ends.push_back(segmentStart + end); });
}

QString Typewriter::queuedFrom(qint64 from) const
{
    // Walk back from the end to the chunk that holds `from`.
    auto it = m_chunks.cend();
    qint64 chunkStart = m_end;
    while (it != m_chunks.cbegin() && chunkStart > from) {
        --it;
        chunkStart -= it->size();
    }
    QString out;
    out.reserve(m_end - from);
    for (; it != m_chunks.cend(); ++it) {
        out += QStringView(*it).mid(std::max<qint64>(0, from - chunkStart));
        chunkStart += it->size();
    }
    return out;
}

QString Typewriter::take(qsizetype count)
{
    const qint64 end = m_ends[count - 1];
    QString piece;
    piece.reserve(end - m_head);
    while (m_head < end) {
        const QString &front = m_chunks.front();
        const qint64 offset = m_head - m_chunksStart;
        const qint64 n = std::min<qint64>(front.size() - offset, end - m_head);
        piece += QStringView(front).mid(offset, n);
        m_head += n;
        if (offset + n == front.size()) {
            m_chunksStart += front.size();
            m_chunks.pop_front();
        }
    }
    m_ends.erase(m_ends.begin(), m_ends.begin() + count);
    return piece;
}
