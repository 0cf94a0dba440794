/*
 * Runs account jobs inside the test process against a scripted service and gathers what they
 * report. A test creates a job on `account` and hands it to `run`, which turns the event loop
 * until the job reports or time runs out, then returns a copy of the outcome. Settings, service
 * and browser are members, so a test can arrange them beforehand and inspect them afterwards.
 */
#pragma once

#include "Account.h"
#include "AccountJob.h"
#include "AccountTestServer.h"
#include "Config.h"
#include "FakeSystemInfo.h"
#include "Notifications.h"
#include "TestSettings.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

// What one account job reported.
struct Outcome
{
    // Counters rather than flags, so a job that reports twice is noticed.
    int finishedCount = 0;
    int failedCount = 0;
    QVariant result;
    std::optional<CloudError> error;

    bool ended() const { return finishedCount + failedCount > 0; }
    QString description() const { return error ? error->description() : QString(); }
};

// Records what `job` reports; `wait` runs the real event loop until it ended.
class JobWatch
{
public:
    // Only reports sent after construction are seen, so create the watch before the event loop
    // runs again.
    explicit JobWatch(AccountJob *job)
    {
        QObject::connect(job, &AccountJob::finished, job, [this](const QVariant &result) {
            ++outcome.finishedCount;
            outcome.result = result;
        });
        QObject::connect(job, &AccountJob::failed, job, [this](const CloudError &error) {
            ++outcome.failedCount;
            outcome.error = error;
        });
    }

    const Outcome &wait(int timeoutMs = 5000)
    {
        // A timeout fails the test but doesn't stop it; the caller gets an outcome with both
        // counts at zero.
        if (!QTest::qWaitFor([this] { return outcome.ended(); }, timeoutMs))
            ADD_FAILURE() << "the job did not end in time";
        return outcome;
    }

    Outcome outcome;
};

// Isolated settings, a scripted account service on loopback, a known computer
// and a browser that only remembers what it was asked to open.
class AccountFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        settings.store().setString(Config::Key::accountURL, server.url().toString());
    }

    Outcome run(AccountJob *job, int timeoutMs = 5000)
    {
        JobWatch watch(job);
        const Outcome outcome = watch.wait(timeoutMs);
        // Exactly one report, of either kind. After a timeout zero is expected, so this adds no
        // second failure.
        EXPECT_EQ(outcome.finishedCount + outcome.failedCount, outcome.ended() ? 1 : 0);
        return outcome;
    }

    void signIn(const QString &token = QStringLiteral("vt-stored-token"))
    {
        // The service must know the token too, or it would be just a stored string.
        server.validTokens.insert(token);
        settings.store().setString(Config::Key::accountToken, token);
    }

    QString stored(const QString &key) const { return SettingsStore::shared().string(key).value_or(QString()); }
    bool hasStored(const QString &key) const { return SettingsStore::shared().contains(key); }

    // An address on 127.0.0.1 where nothing listens.
    static QString closedAddress()
    {
        QTcpServer probe;
        // Port 0 lets the system choose a free port, which is closed again before use.
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

    TestSettings settings;
    AccountTestServer server{std::chrono::seconds(30)};
    FakeSystemInfo systemInfo;
    QList<QUrl> opened;
    // Set to false to act as a browser that can't be started; the address is still recorded.
    bool browserStarts = true;
    Account account{systemInfo, [this](const QUrl &url) {
                        opened.append(url);
                        return browserStarts;
                    }};
    QObject owner;
    QSignalSpy signedIn{&Notifications::instance(), &Notifications::signedIn};
    QSignalSpy signedOut{&Notifications::instance(), &Notifications::signedOut};
};
