/*
 * Checks what Updates reports through its checked signal, with a local HTTP server playing the
 * feed. A test builds Updates from a feed address and the running version 0.1.0, attaches a spy,
 * starts a check and reads the outcome from the signal's first argument. With a feed the answer
 * arrives through the event loop, so the spy has to wait; without one it is there at once.
 */
#include "Updates.h"

#include "QtPrinters.h"
#include "TestHttpServer.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Kind = Updates::Outcome::Kind;

// Removes the signal from the spy as it reads it, so anything else wanted from the same signal,
// such as its second argument, must be read first.
Updates::Outcome outcomeOf(QSignalSpy &spy)
{
    return spy.takeFirst().at(0).value<Updates::Outcome>();
}

TEST(Updates, WithoutAFeedThePackageManagerUpdates)
{
    Updates updates(QUrl(), QStringLiteral("0.1.0"));
    QSignalSpy checked(&updates, &Updates::checked);
    updates.start();
    EXPECT_FALSE(updates.isScheduled());
    updates.checkUpdates();
    // No wait here: without a feed the outcome must be emitted inside checkUpdates().
    ASSERT_EQ(checked.count(), 1);
    // The second argument is true for a check asked for through checkUpdates().
    EXPECT_TRUE(checked.first().at(1).toBool());
    const Updates::Outcome outcome = outcomeOf(checked);
    EXPECT_EQ(outcome.kind, Kind::noFeed);
    EXPECT_EQ(outcome.message, QStringLiteral("This copy of Varnelo is updated by your package manager. Update "
                                              "your system's packages to get the newest version."));
}

TEST(Updates, ACheckTellsWhatTheFeedSays)
{
    // Against 0.1.0, the feed's 0.2.0 is available, while 0.1.0 and 0.0.9 both count as up to
    // date. The 500 row sends the same body as "newer", so the status alone must make it fail; the
    // file: row fails by its page alone.
    const struct
    {
        const char *name;
        int status;
        QByteArray body;
        Kind kind;
        QString message;
    } cases[] = {
        {"newer", 200, R"({"version":"0.2.0","page":"https://varnelo.example/download"})", Kind::available,
         QStringLiteral("Varnelo 0.2.0 is available (you have 0.1.0). Click here to open its download page.")},
        {"same", 200, R"({"version":"0.1.0","page":"https://varnelo.example/download"})", Kind::upToDate,
         QStringLiteral("Varnelo 0.1.0 is the newest version.")},
        {"older", 200, R"({"version":"0.0.9","page":"https://varnelo.example/download"})", Kind::upToDate,
         QStringLiteral("Varnelo 0.1.0 is the newest version.")},
        {"a page that is no web page", 200, R"({"version":"0.2.0","page":"file:///bin/sh"})", Kind::failed,
         QStringLiteral("Varnelo could not check for updates. The update server sent an answer Varnelo does "
                        "not understand.")},
        {"not JSON", 200, "<html>", Kind::failed,
         QStringLiteral("Varnelo could not check for updates. The update server sent an answer Varnelo does "
                        "not understand.")},
        {"server error", 500, R"({"version":"0.2.0","page":"https://varnelo.example/download"})", Kind::failed,
         QStringLiteral("Varnelo could not check for updates. The update server sent an answer Varnelo does "
                        "not understand.")},
    };
    for (const auto &c : cases) {
        // A new server and a new Updates for each row, so no answer or state carries over to the
        // next.
        TestHttpServer server;
        ASSERT_TRUE(server.listen());
        server.route("GET", "/feed.json", ScriptedResponse::body(c.status, c.body));
        Updates updates(server.url(QStringLiteral("/feed.json")), QStringLiteral("0.1.0"));
        QSignalSpy checked(&updates, &Updates::checked);
        updates.checkUpdates();
        // wait() notices only signals that arrive while it runs, which holds because the reply
        // needs the event loop.
        ASSERT_TRUE(checked.wait(10000)) << c.name;
        const Updates::Outcome outcome = outcomeOf(checked);
        EXPECT_EQ(outcome.kind, c.kind) << c.name;
        EXPECT_EQ(outcome.message, c.message) << c.name;
        if (c.kind == Kind::available) {
            EXPECT_EQ(outcome.page, QUrl(QStringLiteral("https://varnelo.example/download")));
        }
    }
}

TEST(Updates, ScheduledChecksOnlyMentionANewVersionOnce)
{
    TestHttpServer server;
    ASSERT_TRUE(server.listen());
    QByteArray feed = R"({"version":"0.1.0","page":"https://varnelo.example/download"})";
    // Captures feed by reference, so assigning to it later changes what the server answers next.
    server.setFallback([&](const RecordedRequest &) { return ScriptedResponse::body(200, feed); });
    Updates updates(server.url(QStringLiteral("/feed.json")), QStringLiteral("0.1.0"));
    QSignalSpy checked(&updates, &Updates::checked);

    updates.start(); // the first scheduled check runs at once
    EXPECT_TRUE(updates.isScheduled());
    // Proves that the scheduled check reached the server; without this, the silence expected next
    // could just mean that nothing was asked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 10000));
    EXPECT_FALSE(checked.wait(300)) << "a scheduled check reported that nothing is new";

    // 0.3.0 is newer than the running 0.1.0, so the next check has something to report.
    feed = R"({"version":"0.3.0","page":"https://varnelo.example/download"})";
    QMetaObject::invokeMethod(&updates, [&] { updates.checkUpdates(); });
    ASSERT_TRUE(checked.wait(10000));
    EXPECT_TRUE(checked.first().at(1).toBool());
    EXPECT_EQ(outcomeOf(checked).kind, Kind::available);
}

TEST(Updates, AFeedThatCannotBeReached)
{
    TestHttpServer server;
    ASSERT_TRUE(server.listen());
    // The address is taken while the server listens and kept after it stops, so it leads to a port
    // where nobody answers.
    const QUrl feed = server.url(QStringLiteral("/feed.json"));
    server.stop();
    Updates updates(feed, QStringLiteral("0.1.0"));
    QSignalSpy checked(&updates, &Updates::checked);
    updates.checkUpdates();
    ASSERT_TRUE(checked.wait(10000));
    const Updates::Outcome outcome = outcomeOf(checked);
    EXPECT_EQ(outcome.kind, Kind::failed);
    // The reason after this opening depends on the network error, so its wording is not compared.
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("Varnelo could not check for updates. ")));
    // The opening is 37 characters long, so more than 40 means that at least four characters of
    // reason follow it.
    EXPECT_GT(outcome.message.size(), 40);
}

} // namespace
