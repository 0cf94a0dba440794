/*
 * Moves bytes through pipes while coping with peers that are slow, silent or gone. readAll polls
 * and drains one descriptor in the calling thread; PipeReads does it for several from the event
 * loop, with a notifier per pipe and one timer for all; PipeWrite fills a pipe until it is full
 * and goes on when there is room. The loops stop at EAGAIN, so they need non-blocking descriptors:
 * readAll and PipeWrite switch theirs, while PipeReads takes its own as they come, such as the
 * read end from makePipe. PipeReads and PipeWrite objects delete themselves once they end.
 */
#include "PipeTransfers.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// The most one read or write call moves, not a limit on a transfer. The read buffer of this size
// is on the stack.
constexpr qsizetype chunkSize = 64 * 1024;

// Reads what `fd` holds now into `bytes`: 1 at its end, 0 when more is to
// come, -1 on failure.
int drain(int fd, QByteArray &bytes)
{
    char buffer[chunkSize];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, got);
            continue;
        }
        // A read of 0 comes only when every copy of the write end is closed, so a copy left open
        // in this process would hold back the end.
        if (got == 0)
            return 1;
        if (errno == EINTR)
            continue;
        // Bytes gathered before a failure stay in `bytes`; the callers discard them.
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

} // namespace

namespace PipeTransfers {

bool makePipe(int &readEnd, int &writeEnd)
{
    int ends[2];
    // Close-on-exec is set as the pipe is made, so a child process started meanwhile cannot
    // inherit an end and keep the pipe open. On failure the caller's two variables are left
    // untouched.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    readEnd = ends[0];
    writeEnd = ends[1];
    return true;
}

std::optional<QByteArray> readAll(int fd, std::chrono::milliseconds deadline)
{
    using Clock = std::chrono::steady_clock;
    // A fixed end time keeps the limit on the whole read: with 500 ms allowed and data coming
    // after 200 ms, the next wait is at most 300 ms, not 500 again.
    const Clock::time_point end = Clock::now() + deadline;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    QByteArray bytes;
    for (;;) {
        // Draining comes before the look at the clock, so data that has already ended is returned
        // even with a deadline of 0.
        const int state = drain(fd, bytes);
        if (state != 0) {
            ::close(fd);
            if (state < 0)
                return std::nullopt;
            return bytes;
        }
        // Rounded up, so that 0.4 ms left waits 1 ms instead of counting as expired.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
        pollfd ready = {fd, POLLIN, 0};
        // A poll that times out or is interrupted goes round again: the pipe gets one more drain,
        // then the time left decides.
        if (left.count() <= 0 || (::poll(&ready, 1, int(left.count())) < 0 && errno != EINTR)) {
            ::close(fd);
            return std::nullopt;
        }
    }
}

ssize_t writeQuietly(int fd, const char *data, size_t size)
{
    // A pipe has no MSG_NOSIGNAL: SIGPIPE is held back in this thread for the
    // write, and one the write raised is taken back before it is let through.
    // Process-wide settings of the signal stay as they are.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE that was pending before the write belongs to someone else and must not be
    // swallowed below.
    const bool alreadyPending = sigismember(&pending, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    ssize_t written;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
    const int error = errno;
    if (written < 0 && error == EPIPE && !alreadyPending) {
        // A zero timeout only collects a signal that is already there; it never waits for one.
        const timespec now = {0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // Restoring the mask may change errno, and callers tell a full pipe from a lost reader by it.
    errno = error;
    return written;
}

} // namespace PipeTransfers

void PipeReads::start(const QList<int> &fds, std::chrono::milliseconds deadline, QObject *owner, Finished finished)
{
    // Nobody keeps a pointer to this object: `owner` holds it as a child until finish lets it go.
    auto *reads = new PipeReads(owner, std::move(finished));
    for (int fd : fds)
        reads->m_pipes.append(Pipe{fd, {}, nullptr});
    reads->m_open = reads->m_pipes.size();
    // With no pipes no notifier would ever fire, so the empty result is handed over at once,
    // before start returns.
    if (reads->m_open == 0) {
        reads->finish(QList<QByteArray>());
        return;
    }
    reads->m_deadline->start(deadline);
    for (qsizetype index = 0; index < reads->m_pipes.size(); ++index) {
        Pipe &pipe = reads->m_pipes[index];
        pipe.notifier = new QSocketNotifier(pipe.fd, QSocketNotifier::Read, reads);
        // The index is captured, not a reference into the list, and stays valid because no pipe is
        // added or removed after this point.
        connect(pipe.notifier, &QSocketNotifier::activated, reads, [reads, index] { reads->readFrom(index); });
    }
}

PipeReads::PipeReads(QObject *owner, Finished finished)
    : QObject(owner), m_deadline(new QTimer(this)), m_finished(std::move(finished))
{
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] { finish(std::nullopt); });
}

PipeReads::~PipeReads()
{
    for (Pipe &pipe : m_pipes)
        close(pipe);
}

void PipeReads::close(Pipe &pipe)
{
    // The notifier is switched off before its descriptor is closed, as the number may be reused
    // for another file. It is deleted later because this can run inside its own activated signal.
    if (pipe.notifier) {
        pipe.notifier->setEnabled(false);
        pipe.notifier->deleteLater();
        pipe.notifier = nullptr;
    }
    if (pipe.fd >= 0) {
        ::close(pipe.fd);
        // The -1 makes a second close of the same pipe do nothing, which finish and the destructor
        // rely on.
        pipe.fd = -1;
    }
}

void PipeReads::readFrom(qsizetype index)
{
    Pipe &pipe = m_pipes[index];
    if (pipe.fd < 0)
        return;
    const int state = drain(pipe.fd, pipe.bytes);
    if (state == 0)
        return;
    // A pipe that failed gave nothing usable.
    if (state < 0)
        pipe.bytes.clear();
    close(pipe);
    // The last pipe to end completes the reading. A failed pipe keeps its place as an empty entry:
    // if the second of three fails, the result still has three entries.
    if (--m_open == 0) {
        QList<QByteArray> result;
        for (const Pipe &each : std::as_const(m_pipes))
            result << each.bytes;
        finish(result);
    }
}

void PipeReads::finish(std::optional<QList<QByteArray>> result)
{
    // At the deadline some pipes may still be open; they are closed here and their partial bytes
    // are dropped.
    m_deadline->stop();
    for (Pipe &pipe : m_pipes)
        close(pipe);
    // What `finished` does may destroy the owner, and with it this object:
    // it is let go of first.
    setParent(nullptr);
    deleteLater();
    // The callback is moved to a local, so the call does not depend on a member of an object that
    // is already on its way out.
    Finished finished = std::move(m_finished);
    m_finished = nullptr;
    if (finished)
        finished(std::move(result));
}

void PipeWrite::start(int fd, QByteArray bytes, QObject *parent)
{
    auto *write = new PipeWrite(fd, std::move(bytes), parent);
    // The first write is tried at once: bytes that fit into the pipe are gone before start
    // returns, and empty bytes just close it.
    write->writeMore();
}

PipeWrite::PipeWrite(int fd, QByteArray bytes, QObject *parent)
    : QObject(parent), m_fd(fd), m_bytes(std::move(bytes)), m_stall(new QTimer(this))
{
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    m_stall->setSingleShot(true);
    m_stall->setInterval(stallLimit);
    connect(m_stall, &QTimer::timeout, this, &PipeWrite::end);
}

PipeWrite::~PipeWrite()
{
    // Still open only when the parent is destroyed in mid-transfer; the reader then sees the end
    // after a part of the bytes.
    if (m_fd >= 0)
        ::close(m_fd);
}

void PipeWrite::writeMore()
{
    if (m_fd < 0)
        return;
    while (m_written < m_bytes.size()) {
        // 150000 bytes are offered as 65536, 65536 and 18928 when each write is taken whole; a
        // shorter write just moves the next start.
        const size_t size = size_t(std::min(chunkSize, m_bytes.size() - m_written));
        const ssize_t written = PipeTransfers::writeQuietly(m_fd, m_bytes.constData() + m_written, size);
        if (written > 0) {
            m_written += written;
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!m_notifier) {
                m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
                connect(m_notifier, &QSocketNotifier::activated, this, &PipeWrite::writeMore);
            }
            // Each return to a full pipe starts the wait anew, so the limit counts time without
            // progress, not the length of the transfer.
            m_stall->start();
            return;
        }
        // The reader has gone (EPIPE) or the pipe failed: nobody takes the rest.
        break;
    }
    end();
}

void PipeWrite::end()
{
    if (m_notifier)
        m_notifier->setEnabled(false);
    m_stall->stop();
    if (m_fd >= 0) {
        ::close(m_fd);
        // Marks the write as over, so a late writeMore returns and the destructor does not close
        // the number twice.
        m_fd = -1;
    }
    deleteLater();
}
