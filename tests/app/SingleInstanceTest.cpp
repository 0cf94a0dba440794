#include "InstanceChannel.h"
#include "InstanceLock.h"
#include "SingleInstance.h"

#include "QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(InstanceLock, OneHolderAtATime)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Morvanta/instance.lock"));
    {
        InstanceLock first(path);
        EXPECT_EQ(first.state(), InstanceLock::State::acquired);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        InstanceLock second(path);
        EXPECT_EQ(second.state(), InstanceLock::State::heldElsewhere);
    }
    InstanceLock afterwards(path);
    EXPECT_EQ(afterwards.state(), InstanceLock::State::acquired);
}

TEST(InstanceLock, AFolderThatCannotBeMadeLeavesTheLockUnavailable)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("Morvanta")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    InstanceLock lock(dir.filePath(QStringLiteral("Morvanta/instance.lock")));
    EXPECT_EQ(lock.state(), InstanceLock::State::unavailable);
}

// A copy that was killed leaves its lock file behind, but not its lock.
TEST(InstanceLock, ALockLeftByAKilledProcessIsFree)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance.lock"));
    QProcess holder;
    // One process that takes the lock and then sleeps holding it.
    holder.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("exec 9>\"$0\" && flock -n 9 && exec sleep 30"),
                                           path});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return InstanceLock(path).state() == InstanceLock::State::heldElsewhere; },
                                5000));
    ::kill(pid_t(holder.processId()), SIGKILL);
    holder.waitForFinished();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(InstanceLock(path).state(), InstanceLock::State::acquired);
}

TEST(SingleInstance, AnotherInstanceRunning)
{
    const qint32 own = 100;
    const RunningApp self{own, QStringLiteral("Varnelo"), QStringLiteral("Varnelo"), {}, false, 1};
    const RunningApp other{200, QStringLiteral("Varnelo"), QStringLiteral("Varnelo"), {}, false, 2};
    RunningApp ended = other;
    ended.terminated = true;
    const struct
    {
        const char *name;
        InstanceLock::State lock;
        QList<RunningApp> listed;
        bool expected;
    } cases[] = {
        {"lock held elsewhere", InstanceLock::State::heldElsewhere, {}, true},
        {"lock taken, alone", InstanceLock::State::acquired, {self}, false},
        {"lock taken, another listed", InstanceLock::State::acquired, {self, other}, true},
        {"no lock, alone", InstanceLock::State::unavailable, {self}, false},
        {"no lock, another listed", InstanceLock::State::unavailable, {other, self}, true},
        {"no lock, another ended", InstanceLock::State::unavailable, {ended, self}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(anotherInstanceRunning(c.lock, c.listed, own), c.expected) << c.name;
    EXPECT_EQ(otherInstance({self, other}, own)->processId, 200);
    EXPECT_FALSE(otherInstance({self}, own).has_value());
}

// The client blocks, as in the short-lived process that sends a request;
// here it runs on another thread while the server answers on this one.
bool sendFromElsewhere(InstanceChannel::Request request, const QString &path)
{
    auto sent = std::async(std::launch::async, [=] { return InstanceChannel::send(request, path, 5000); });
    // The answer is what counts: get() waits out a send that is still going.
    (void)QTest::qWaitFor([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
    return sent.get();
}

TEST(InstanceChannel, CarriesEveryRequestToTheRunningCopy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("varnelo.socket"));
    InstanceChannel channel;
    ASSERT_TRUE(channel.listen(path)) << channel.errorString().toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u) << "the socket is open to other users";

    QSignalSpy requests(&channel, &InstanceChannel::requested);
    for (auto request : {InstanceChannel::Request::reopen, InstanceChannel::Request::toggle,
                         InstanceChannel::Request::settings, InstanceChannel::Request::tap}) {
        requests.clear();
        EXPECT_TRUE(sendFromElsewhere(request, path));
        ASSERT_TRUE(requests.count() == 1 || requests.wait(5000));
        EXPECT_EQ(requests.takeFirst().at(0).value<InstanceChannel::Request>(), request);
    }
}

TEST(InstanceChannel, NobodyListening)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("varnelo.socket"));
    EXPECT_FALSE(sendFromElsewhere(InstanceChannel::Request::toggle, path));

    // A socket file left by a copy that crashed answers nothing, and the next
    // copy takes its place.
    {
        InstanceChannel crashed;
        ASSERT_TRUE(crashed.listen(path));
    }
    QFile leftover(path);
    if (!leftover.exists()) {
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.close();
    }
    EXPECT_FALSE(sendFromElsewhere(InstanceChannel::Request::toggle, path));
    InstanceChannel next;
    ASSERT_TRUE(next.listen(path)) << next.errorString().toStdString();
    QSignalSpy requests(&next, &InstanceChannel::requested);
    EXPECT_TRUE(sendFromElsewhere(InstanceChannel::Request::toggle, path));
    EXPECT_TRUE(requests.count() == 1 || requests.wait(5000));
}

// Whatever takes the socket file away, the channel makes it again as soon as
// it is gone, and the next launch reaches the running copy.
TEST(InstanceChannel, ASocketFileTakenAwayIsMadeAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("varnelo.socket"));
    const QString elsewhere = dir.filePath(QStringLiteral("moved"));
    const struct
    {
        const char *name;
        std::function<bool()> takeAway;
    } ways[] = {
        {"deleted", [&] { return QFile::remove(path); }},
        {"renamed away", [&] { return ::rename(QFile::encodeName(path), QFile::encodeName(elsewhere)) == 0; }},
        {"replaced by another file",
         [&] {
             QFile other(elsewhere);
             other.remove();
             return other.open(QIODevice::WriteOnly) && other.write("x") == 1 && other.flush()
                    && ::rename(QFile::encodeName(elsewhere), QFile::encodeName(path)) == 0;
         }},
    };
    InstanceChannel channel;
    ASSERT_TRUE(channel.listen(path));
    QSignalSpy requests(&channel, &InstanceChannel::requested);
    for (const auto &way : ways) {
        ASSERT_TRUE(way.takeAway()) << way.name;
        const auto madeAgain = [&] {
            struct stat now {};
            return ::stat(QFile::encodeName(path).constData(), &now) == 0 && S_ISSOCK(now.st_mode);
        };
        EXPECT_TRUE(QTest::qWaitFor(madeAgain, 5000)) << way.name;
        requests.clear();
        EXPECT_TRUE(sendFromElsewhere(InstanceChannel::Request::toggle, path)) << way.name;
        EXPECT_TRUE(requests.count() == 1 || requests.wait(5000)) << way.name;
    }
}

// The soft limit on this process's open files, for as long as this object lives.
class FileLimit
{
public:
    explicit FileLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = std::min(soft, m_saved.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~FileLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }

private:
    rlimit m_saved{};
};

// Every file descriptor this process may still open, taken until this object
// is destroyed.
class NoFreeDescriptors
{
public:
    NoFreeDescriptors() : m_limit(512)
    {
        int fd = -1;
        while ((fd = ::dup(STDIN_FILENO)) >= 0)
            m_taken << fd;
    }
    ~NoFreeDescriptors()
    {
        for (int fd : std::as_const(m_taken))
            ::close(fd);
    }

private:
    FileLimit m_limit;
    QList<int> m_taken;
};

// Another process of the same user connecting to the socket at `path` up to
// `count` times, as fast as the server lets it (it gives up after a second
// without progress), and holding the connections until this object goes.
// It connects at once; nothing is accepted before the event loop runs.
class ConnectionFlood
{
public:
    ConnectionFlood(const QString &path, int count)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
        int report[2] = {-1, -1};
        if (::pipe(report) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(report[0]);
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
            int held = 0;
            int idle = 0;
            const timespec moment{0, 1'000'000};
            while (held < count && idle < 1000) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
                if (fd < 0)
                    break;
                if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
                    ++held;
                    idle = 0;
                    continue;
                }
                ::close(fd);
                ++idle;
                ::nanosleep(&moment, nullptr);
            }
            [[maybe_unused]] const ssize_t written = ::write(report[1], &held, sizeof held);
            ::pause();
            ::_exit(0);
        }
        ::close(report[1]);
        m_report = report[0];
        ::fcntl(m_report, F_SETFL, O_NONBLOCK);
    }
    ~ConnectionFlood()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_report);
    }

    // Runs the event loop (so the server accepts) until the flood is done
    // connecting; how many connections it holds, or -1.
    int held()
    {
        int count = -1;
        (void)QTest::qWaitFor([&] { return ::read(m_report, &count, sizeof count) == sizeof count; }, 20000);
        return count;
    }

private:
    pid_t m_pid = -1;
    int m_report = -1;
};

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// A flood of connections (more than the process may open files, as a
// runaway script could make) neither stops the channel nor removes its
// socket: it serves a few dozen at a time and the rest wait.
TEST(InstanceChannel, OutlivesAFloodOfConnections)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("varnelo.socket"));
    // Room for three times the connections served at once, not for the flood.
    FileLimit limit(rlim_t(openDescriptors() + 3 * InstanceChannel::maxConnections));
    InstanceChannel channel;
    ASSERT_TRUE(channel.listen(path));
    {
        ConnectionFlood flood(path, 6 * InstanceChannel::maxConnections);
        EXPECT_GT(flood.held(), 0);
        EXPECT_TRUE(channel.isListening()) << channel.errorString().toStdString();
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    QSignalSpy requests(&channel, &InstanceChannel::requested);
    EXPECT_TRUE(sendFromElsewhere(InstanceChannel::Request::toggle, path));
    EXPECT_TRUE(requests.count() == 1 || requests.wait(5000));
}

// When a connection cannot be accepted (the process has no file descriptor
// left) Qt closes the server and deletes the socket; the channel listens
// again once it can.
TEST(InstanceChannel, ListensAgainAfterAcceptingFailed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("varnelo.socket"));
    InstanceChannel channel;
    ASSERT_TRUE(channel.listen(path));
    {
        ConnectionFlood knock(path, 1);
        NoFreeDescriptors exhausted;
        EXPECT_EQ(knock.held(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !channel.isListening(); }, 5000))
            << "accepting the connection did not fail";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return channel.isListening(); }, 3 * InstanceChannel::retryIntervalMs));
    QSignalSpy requests(&channel, &InstanceChannel::requested);
    EXPECT_TRUE(sendFromElsewhere(InstanceChannel::Request::settings, path));
    EXPECT_TRUE(requests.count() == 1 || requests.wait(5000));
}

} // namespace
