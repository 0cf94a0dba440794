#include "InstanceChannel.h"
#include "InstanceLock.h"
#include "SingleInstance.h"

#include "QtPrinters.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <sys/stat.h>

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
    QTest::qWaitFor([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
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
                         InstanceChannel::Request::settings}) {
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

} // namespace
