// The clipboard over wlr data-control in a real sway: snapshots of another
// client's selection, Varnelo's own source as other clients read it, the
// change count, and an owner that never hands its data over.
#include "DataControlPasteboard.h"
#include "WaylandConnection.h"
#include "WaylandSession.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace std::chrono_literals;

class DataControlE2E : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto why = WaylandSession::whyUnavailable())
            GTEST_SKIP() << qPrintable(*why);
        if (QStandardPaths::findExecutable(QStringLiteral("wl-paste")).isEmpty())
            GTEST_SKIP() << "wl-clipboard is not installed";
        connection = WaylandConnection::open();
        ASSERT_NE(connection, nullptr);
        ASSERT_EQ(connection->missingGlobals(), QStringList());
        pasteboard = std::make_unique<DataControlPasteboard>(*connection);
        ASSERT_TRUE(pasteboard->isAvailable());
    }

    // What a client that is not Varnelo reads off the clipboard.
    static QStringList listedTypes()
    {
        const auto listed = WaylandSession::run(QStringLiteral("wl-paste"), {QStringLiteral("--list-types")});
        if (!listed || listed->exitCode != 0)
            return {};
        return QString::fromUtf8(listed->output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static std::optional<QByteArray> pasted(const QString &type)
    {
        const auto read = WaylandSession::run(
            QStringLiteral("wl-paste"), {QStringLiteral("--no-newline"), QStringLiteral("--type"), type});
        if (!read || read->exitCode != 0)
            return std::nullopt;
        return read->output;
    }

    // Starts wl-copy holding `text` in the foreground and waits until the
    // pasteboard has seen its selection.
    std::unique_ptr<QProcess> copyElsewhere(const QString &text)
    {
        const qint64 before = pasteboard->changeCount();
        auto copy = std::make_unique<QProcess>();
        copy->start(QStringLiteral("wl-copy"), {QStringLiteral("--foreground"), text});
        if (!copy->waitForStarted(10000))
            return nullptr;
        if (!QTest::qWaitFor([&] { return pasteboard->changeCount() > before; }, 10000))
            return nullptr;
        return copy;
    }

    static PasteboardItem threeTypes()
    {
        // Larger than a pipe holds at once, with NUL and high bytes.
        QByteArray binary;
        for (int index = 0; index < 300000; ++index)
            binary.append(char((index * 7) % 256));
        binary.prepend(QByteArray("\0\xff\x80\0", 4));
        return PasteboardItem{{QStringLiteral("text/plain"), QByteArray("The user's words")},
                              {QStringLiteral("text/html"), QByteArray("<p>The <b>user's</b> words</p>")},
                              {QStringLiteral("application/x-varnelo-test"), binary}};
    }

    std::unique_ptr<WaylandConnection> connection;
    std::unique_ptr<DataControlPasteboard> pasteboard;
};

TEST_F(DataControlE2E, SnapshotOfAnotherClientIsRestoredByteForByte)
{
    // The user's clipboard belongs to another client, over its own connection.
    auto otherConnection = WaylandConnection::open();
    ASSERT_NE(otherConnection, nullptr);
    DataControlPasteboard other(*otherConnection);
    const PasteboardItem original = threeTypes();
    const qint64 before = pasteboard->changeCount();
    other.clearContents();
    other.writeItems({original});
    ASSERT_TRUE(QTest::qWaitFor([&] { return pasteboard->types(0) == original.types(); }, 10000));
    EXPECT_GT(pasteboard->changeCount(), before);

    std::optional<std::optional<QList<PasteboardItem>>> snapshot;
    pasteboard->readSnapshot(5s, nullptr, [&](std::optional<QList<PasteboardItem>> read) { snapshot = read; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return snapshot.has_value(); }, 10000));
    ASSERT_TRUE(snapshot->has_value());
    ASSERT_EQ(**snapshot, QList<PasteboardItem>{original});

    pasteboard->clearContents();
    pasteboard->setString(QStringLiteral("Varnelo's text"));
    const auto reads = pasteboard->contentReads();
    ASSERT_TRUE(reads.has_value());
    EXPECT_EQ(pasted(QStringLiteral("text/plain;charset=utf-8")), QByteArray("Varnelo's text"));
    EXPECT_EQ(listedTypes(), DataControlPasteboard::textTypes());
    // A paste is a read of the contents; listing the types is none.
    EXPECT_EQ(pasteboard->contentReads(), *reads + 1);

    pasteboard->clearContents();
    pasteboard->writeItems(**snapshot);
    EXPECT_EQ(listedTypes(), original.types());
    for (const QString &type : original.types())
        EXPECT_EQ(pasted(type), original.data(type)) << qPrintable(type);

    // A reader that goes away half-way through does not take Varnelo down
    // (SIGPIPE) or the source with it.
    const auto cut = WaylandSession::run(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("wl-paste -t application/x-varnelo-test | head -c 1")});
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(pasted(QStringLiteral("application/x-varnelo-test")), original.data(QStringLiteral("application/x-varnelo-test")));
}

TEST_F(DataControlE2E, OwnChangesCountOnceAndAnotherClientsChangeCounts)
{
    pasteboard->clearContents();
    pasteboard->setString(QStringLiteral("ours"));
    const qint64 written = pasteboard->changeCount();
    // The compositor's announcement of Varnelo's own selection has come back.
    ASSERT_TRUE(connection->roundtrip(5s));
    EXPECT_EQ(pasteboard->changeCount(), written);
    EXPECT_EQ(pasteboard->string(), QStringLiteral("ours"));

    auto copy = copyElsewhere(QStringLiteral("theirs"));
    ASSERT_NE(copy, nullptr);
    EXPECT_GT(pasteboard->changeCount(), written);
    EXPECT_EQ(pasteboard->string(), QStringLiteral("theirs"));
    EXPECT_FALSE(pasteboard->types(0).isEmpty());
    copy->kill();
    copy->waitForFinished();
}

TEST_F(DataControlE2E, OwnerThatNeverWritesDoesNotHoldUpTheSnapshot)
{
    auto copy = copyElsewhere(QStringLiteral("never handed over"));
    ASSERT_NE(copy, nullptr);
    // A stopped owner keeps the pipes open and writes nothing.
    ::kill(pid_t(copy->processId()), SIGSTOP);

    bool called = false;
    std::optional<QList<PasteboardItem>> snapshot;
    pasteboard->readSnapshot(300ms, nullptr, [&](std::optional<QList<PasteboardItem>> read) {
        EXPECT_FALSE(called);
        called = true;
        snapshot = read;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return called; }, 10000));
    EXPECT_FALSE(snapshot.has_value());

    ::kill(pid_t(copy->processId()), SIGCONT);
    copy->kill();
    copy->waitForFinished();
}

} // namespace
