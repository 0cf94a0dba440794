#pragma once

#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>

// Paced reveal of streamed text. Text given to `push` is queued as
// user-perceived characters (grapheme clusters) and handed to the text handler
// a run at a time by a pacing step that a 1/60 s timer repeats while text is
// queued: never slower than 28 characters per second, and fast enough to
// reveal the current backlog in about 0.35 s. The first character of a reveal
// is handed on at once. Main thread only; the handler is called there.
//
// A pacing step costs in proportion to what it reveals: the queue is segmented
// once, when text is pushed, and a step only slices the run it hands on.
class Typewriter
{
public:
    using TextHandler = std::function<void(const QString &)>;
    // Monotonic time in seconds; tests inject a clock they step by hand.
    using Clock = std::function<double()>;

    static constexpr double minPerSecond = 28.0; // slowest reveal, characters per second
    static constexpr double catchUp = 0.35;      // seconds in which a backlog is revealed
    static constexpr double maxStep = 0.1;       // longest time one step accounts for
    static constexpr std::chrono::milliseconds tickInterval{16}; // 1/60 s, whole milliseconds

    // `clock` defaults to steadyClock.
    explicit Typewriter(TextHandler onText, Clock clock = {});
    Typewriter(const Typewriter &) = delete;
    Typewriter &operator=(const Typewriter &) = delete;

    // Queues `text` and makes sure the pacing timer runs. On an idle instance
    // this starts a reveal (budget 1.0) and performs one pacing step at once.
    void push(const QString &text);
    // Drops everything queued and stops the timer, without calling the handler.
    void stop();
    // Hands everything still queued to the handler as one piece (when there is
    // any), then stops. The panel's model does this when a request is stopped or fails.
    void flush();

    // One pacing step, as the timer performs it. Public so tests can step the
    // pacing with an injected clock.
    void step();

    bool isEmpty() const { return m_ends.empty(); }
    // Number of characters queued.
    qsizetype pendingCount() const { return qsizetype(m_ends.size()); }
    // The queued text as one string.
    QString pendingText() const;
    // Whether the pacing timer is running (it runs exactly while a reveal is on).
    bool isRunning() const { return m_timer.isActive(); }
    double budget() const { return m_budget; }
    // Clock time of the previous pacing step.
    double last() const { return m_last; }

    // Seconds on the process's monotonic clock.
    static double steadyClock();

private:
    void append(const QString &text);
    QString take(qsizetype count);
    // The queued text from stream position `from` (at or after m_head) on.
    QString queuedFrom(qint64 from) const;

    // The queue. m_chunks holds the pushed texts not yet fully revealed; the
    // queued characters run from stream position m_head to m_end and end at
    // the positions in m_ends (one entry per character). Positions count
    // UTF-16 units since the start of the stream; m_chunksStart is the
    // position of the first unit of the front chunk, whose units before m_head
    // were revealed already. A step reads only the chunks it reveals and drops
    // them once read, so nothing is ever copied or segmented twice.
    std::deque<QString> m_chunks;
    qint64 m_chunksStart = 0;
    qint64 m_head = 0;
    qint64 m_end = 0;
    std::deque<qint64> m_ends;

    QTimer m_timer;
    double m_budget = 0.0;
    double m_last = 0.0;
    TextHandler m_onText;
    Clock m_clock;
};
