#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <optional>

class QSocketNotifier;
class QTimer;

// The two sides of a clipboard transfer, which on Wayland goes through a pipe
// between the applications: reading what another application writes, and
// writing what Varnelo offers. Neither ever waits on the other side inside
// the event loop.
namespace PipeTransfers {

// Reads `fd` to its end, waiting at most `deadline` in all, and closes it;
// nothing when the end did not come in time or reading failed. The calling
// thread waits: only for reads that must answer at once.
std::optional<QByteArray> readAll(int fd, std::chrono::milliseconds deadline);

// Creates a pipe whose read end does not block; false when none can be made.
bool makePipe(int &readEnd, int &writeEnd);

// Writes to a pipe (or socket) whose reader may have gone: the write fails
// with EPIPE instead of raising SIGPIPE, whatever the process does with that
// signal. Returns what write(2) returns.
ssize_t writeQuietly(int fd, const char *data, size_t size);

} // namespace PipeTransfers

// Reads several pipes at once, each to its end, as their writers deliver,
// and then hands over the bytes of each, in the order of the pipes; nothing
// when they have not all ended by the deadline. The pipes are closed either
// way. The reading lives as long as `owner` at most: destroying `owner` ends
// it without a word.
class PipeReads : public QObject
{
    Q_OBJECT
public:
    using Finished = std::function<void(std::optional<QList<QByteArray>>)>;

    static void start(const QList<int> &fds, std::chrono::milliseconds deadline, QObject *owner, Finished finished);
    ~PipeReads() override;

private:
    struct Pipe
    {
        int fd = -1;
        QByteArray bytes;
        QSocketNotifier *notifier = nullptr;
    };

    PipeReads(QObject *owner, Finished finished);
    void readFrom(qsizetype index);
    void close(Pipe &pipe);
    void finish(std::optional<QList<QByteArray>> result);

    QList<Pipe> m_pipes;
    qsizetype m_open = 0;
    QTimer *m_deadline;
    Finished m_finished;
};

// Writes bytes into the pipe an application handed over for them, as fast as
// it reads, and closes it at the end, when the reader goes away, or when the
// reader has taken nothing for a while. Takes ownership of `fd`.
class PipeWrite : public QObject
{
    Q_OBJECT
public:
    static void start(int fd, QByteArray bytes, QObject *parent);
    ~PipeWrite() override;

    // How long a reader may take nothing before the transfer is dropped.
    static constexpr std::chrono::seconds stallLimit{10};

private:
    PipeWrite(int fd, QByteArray bytes, QObject *parent);
    void writeMore();
    void end();

    int m_fd;
    QByteArray m_bytes;
    qsizetype m_written = 0;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_stall;
};
