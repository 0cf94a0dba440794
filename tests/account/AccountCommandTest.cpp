// "varnelo account ..." and the account backend as a user meets them: the
// real varnelo executable with its own settings folder, talking to the
// scripted account service on loopback.
#include "AccountTestServer.h"
#include "SecretServiceSession.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Filled in one go by finish, once the child has ended or its time has run out.
struct Ran
{
    int status = -1;
    QString out;
    QString err;
};

// The expected outputs below spell this address out, so a change here must be made there too.
const QString email = QStringLiteral("rina@example.com");

using Keyring = SecretServiceSession::Keyring;

// Every test runs twice: on a desktop whose keyring answers, and on one where
// no keyring does.
class AccountCommandTest : public ::testing::TestWithParam<Keyring>
{
protected:
    // The server must listen before its address can be read. The address is stored by running the
    // real command, so a broken `config set` stops every test here rather than letting it reach
    // some other service.
    void SetUp() override
    {
        ASSERT_TRUE(session.isReady()) << session.failure().toStdString();
        ASSERT_TRUE(server.listen());
        ASSERT_EQ(varnelo({"config", "set", "accountURL", server.url().toString()}).status, 0);
    }

    void startVarnelo(QProcess &process, const QStringList &args)
    {
        QProcessEnvironment env = session.environment();
        // Separates the child from the settings of whoever runs the tests. All runs of one test
        // share this folder, which is how a sign-in carries over to the next command.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        // Replaces the whole search path instead of extending it, so the child finds programs in
        // that folder only.
        if (!searchPath.isEmpty())
            env.insert(QStringLiteral("PATH"), searchPath);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VARNELO_EXECUTABLE), args);
    }

    // Runs varnelo without blocking the event loop, so the server can answer.
    Ran varnelo(const QStringList &args, const QByteArray &input = {})
    {
        QProcess process;
        startVarnelo(process, args);
        process.write(input);
        // Ends standard input after the given text, so a command that reads more than it was given
        // sees the end of input instead of waiting.
        process.closeWriteChannel();
        return finish(process, args);
    }

    // Takes a process that is already started, so a test can act on it while it runs. `args` only
    // labels the failure message.
    Ran finish(QProcess &process, const QStringList &args)
    {
        const bool ended = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 15000);
        EXPECT_TRUE(ended) << args.join(QLatin1Char(' ')).toStdString();
        if (!ended)
            process.kill();
        const Ran run{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                      QString::fromUtf8(process.readAllStandardError())};
        // Checked here because each varnelo run in these tests ends in this method, including the
        // failing and interrupted ones.
        EXPECT_FALSE(run.out.contains(server.script.token)) << "the token is never printed";
        EXPECT_FALSE(run.err.contains(server.script.token)) << "the token is never printed";
        return run;
    }

    // The child's settings as stored in its settings file.
    QJsonObject storedSettings() const
    {
        QFile file(home.filePath(QStringLiteral("varnelo/settings.json")));
        // Without a settings file the result is an empty object, so a missing key reads as an
        // empty string and the comparison fails normally.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // The stored token, from the keyring when one answers (and then never in
    // the settings file), else from the settings file.
    std::optional<QString> storedToken() const
    {
        QFile file(home.filePath(QStringLiteral("varnelo/settings.json")));
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // The raw bytes are searched, not the parsed object, so the token is noticed under
        // whatever key it was written. These are EXPECT checks because a fatal ASSERT can't be
        // used in a function that returns a value.
        if (GetParam() == Keyring::running) {
            EXPECT_FALSE(bytes.contains("accountToken"));
            EXPECT_FALSE(bytes.contains(server.script.token.toUtf8()));
            return session.lookup(QStringLiteral("accountToken"));
        }
        const QJsonObject settings = QJsonDocument::fromJson(bytes).object();
        // No key and an empty value are different results: tests that expect no token demand that
        // the key itself is gone.
        if (!settings.contains(QStringLiteral("accountToken")))
            return std::nullopt;
        return settings.value(QStringLiteral("accountToken")).toString();
    }

    // Declared first and so destroyed last, after the server and the settings folder. GoogleTest
    // sets the parameter before it constructs the fixture, which is why GetParam works in this
    // initializer.
    SecretServiceSession session{GetParam()};
    QTemporaryDir home;
    // PATH for varnelo; empty: the test's own.
    QString searchPath;
    AccountTestServer server{std::chrono::seconds(60)};
};

} // namespace

// One continuous session: each step relies on what the runs before it left in the settings folder
// and the token store.
TEST_P(AccountCommandTest, SignInStatusBillingAndSignOut)
{
    // The code arrives on standard input, ended by a newline as if typed. Trying the wrong one
    // first shows that a refused code stores nothing, so the token found later must come from the
    // second attempt.
    const Ran wrong = varnelo({"account", "signin", email}, "654321\n");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err.trimmed(), QStringLiteral("That code isn't right. Check the e-mail and try again."));
    EXPECT_EQ(storedToken(), std::nullopt);

    const Ran signIn = varnelo({"account", "signin", email}, "123456\n");
    ASSERT_EQ(signIn.status, 0) << signIn.err.toStdString();
    EXPECT_TRUE(signIn.out.contains(QStringLiteral("Check your e-mail for the code.")));
    EXPECT_TRUE(signIn.out.contains(QStringLiteral("Signed in as rina@example.com.")));
    EXPECT_EQ(storedToken(), server.script.token);
    // last() picks the verify request of the sign-in that just succeeded. Only the length of the
    // identifier is fixed, not its value.
    EXPECT_EQ(server.requestsTo("api/v1/auth/verify").last().json().value(QStringLiteral("device_id")).toString().size(), 64);

    const Ran status = varnelo({"account", "status"});
    ASSERT_EQ(status.status, 0) << status.err.toStdString();
    EXPECT_TRUE(status.out.contains(QStringLiteral("Signed in as rina@example.com (Rina Akter)")));
    EXPECT_TRUE(status.out.contains(QStringLiteral("Plan: Pro (active)")));
    // The expected text stops before the reset time, which is left unchecked; the period and plan
    // end dates below are treated the same way.
    EXPECT_TRUE(status.out.contains(QStringLiteral("5-hour limit: 38% used, resets ")));
    EXPECT_TRUE(status.out.contains(QStringLiteral("Weekly limit: 12% used, resets ")));
    EXPECT_TRUE(status.out.contains(QStringLiteral("Period ends: ")));

    const Ran billing = varnelo({"account", "billing"});
    ASSERT_EQ(billing.status, 0) << billing.err.toStdString();
    EXPECT_TRUE(billing.out.contains(QStringLiteral("Current plan: Pro (active), until ")));
    // The discount compares twelve monthly payments with the yearly price: 12 x 400 = 4800, less
    // 20% is 3840. For Pro, 12 x 900 = 10800 gives 8640. The two leading characters are either
    // spaces or the star that marks the current plan.
    EXPECT_TRUE(billing.out.contains(QStringLiteral("  Basic (basic): 400 a month, 3840 a year, 20% off yearly")));
    EXPECT_TRUE(billing.out.contains(QStringLiteral("* Pro (pro): 900 a month, 8640 a year, 20% off yearly (current)")));
    EXPECT_TRUE(billing.out.contains(QStringLiteral("Pro, monthly  900  paid")));

    const Ran signOut = varnelo({"account", "signout"});
    EXPECT_EQ(signOut.status, 0);
    // The service must be told with the old token, so the command has to read it before dropping
    // it.
    EXPECT_EQ(server.requestsTo("api/v1/logout").last().header("Authorization"), "Bearer " + server.script.token.toUtf8());
    EXPECT_EQ(storedToken(), std::nullopt);
    // Signing out removes the token but keeps the e-mail address.
    EXPECT_EQ(storedSettings().value(QStringLiteral("accountEmail")).toString(), email);

    const Ran after = varnelo({"account", "status"});
    EXPECT_EQ(after.status, 1);
    EXPECT_EQ(after.err.trimmed(), QStringLiteral("Sign in to your Varnelo account in Settings > AI."));
}

// The token is planted with `config set` rather than obtained by signing in. The status command
// must then report the same as when signed out, and also remove the token.
TEST_P(AccountCommandTest, RevokedTokenIsDroppedByStatus)
{
    ASSERT_EQ(varnelo({"config", "set", "accountToken", "vt-revoked"}).status, 0);
    const Ran status = varnelo({"account", "status"});
    EXPECT_EQ(status.status, 1);
    EXPECT_EQ(status.err.trimmed(), QStringLiteral("Sign in to your Varnelo account in Settings > AI."));
    EXPECT_EQ(storedToken(), std::nullopt);
}

TEST_P(AccountCommandTest, LinkSignInAndInterruption)
{
    // With 0 the link sign-in completes; the 1000 set further down keeps the second one pending
    // until the test interrupts it.
    server.script.linkPolls = 0;
    const Ran link = varnelo({"account", "signin", "--link", email});
    ASSERT_EQ(link.status, 0) << link.err.toStdString();
    EXPECT_TRUE(link.out.contains(QStringLiteral("Signed in as rina@example.com.")));
    EXPECT_EQ(storedToken(), server.script.token);

    // Signing out first matters for the last check: a token left from the first sign-in would hide
    // whether the interrupted one stored anything.
    ASSERT_EQ(varnelo({"account", "signout"}).status, 0);
    server.script.linkPolls = 1000;
    // The first sign-in may have polled already, so the wait below looks for one request more than
    // this count.
    const qsizetype pollsBefore = server.requestsTo("api/v1/auth/wait").size();
    QProcess waiting;
    startVarnelo(waiting, {"account", "signin", "--link", email});
    // Interrupted while it waits between polls.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsTo("api/v1/auth/wait").size() == pollsBefore + 1; }, 8000));
    // The request is counted on the server's side, possibly before the child has its answer. The
    // pause gives the child time to take the answer and go back to waiting.
    QTest::qWait(300);
    ::kill(pid_t(waiting.processId()), SIGINT);
    const Ran interrupted = finish(waiting, {"signin --link"});
    // 130 is the shell convention for an interrupted command, 128 plus signal number 2. NormalExit
    // adds that the child handled the signal and exited by itself; QProcess reports a child killed
    // by a signal as CrashExit.
    EXPECT_EQ(interrupted.status, 130);
    EXPECT_EQ(waiting.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(interrupted.err.contains(QStringLiteral("you're not signed in")));
    EXPECT_EQ(storedToken(), std::nullopt);
}

TEST_P(AccountCommandTest, AccountBackendStreamsAndAsksForAPlan)
{
    ASSERT_EQ(varnelo({"account", "signin", email}, "123456\n").status, 0);
    // Sign-in and provider are set by separate runs and reach the rewrite below only through
    // stored settings and the stored token.
    ASSERT_EQ(varnelo({"config", "set", "provider", "account"}).status, 0);

    const Ran rewrite = varnelo({"rewrite", "ami kal ashbo na"});
    ASSERT_EQ(rewrite.status, 0) << rewrite.err.toStdString();
    EXPECT_EQ(rewrite.out.trimmed(), QStringLiteral("Hello there."));
    const RecordedRequest chat = server.requestsTo("v1/chat/completions").last();
    EXPECT_EQ(chat.header("X-Morvanta-Kind"), "rewrite");
    EXPECT_EQ(chat.header("Authorization"), "Bearer " + server.script.token.toUtf8());

    // The user stays signed in, so this failure is about the plan alone. It exits with 1, as a
    // refused sign-in does, and not with the 2 of a usage mistake.
    server.script.noPlan = true;
    const Ran noPlan = varnelo({"rewrite", "ami kal ashbo na"});
    EXPECT_EQ(noPlan.status, 1);
    EXPECT_TRUE(noPlan.err.contains(QStringLiteral("Your trial has ended. Choose a plan to keep writing.")));
}

TEST_P(AccountCommandTest, AnswersThatSignNobodyInOrOpenNothingExitWithOne)
{
    // A valid sign-in comes first, so that the failed one after it has something it could wrongly
    // overwrite.
    ASSERT_EQ(varnelo({"account", "signin", email}, "123456\n").status, 0);
    // A successful HTTP status with an e-mail address but no token: the command must judge by the
    // content, not by the status.
    server.answerNext("api/v1/auth/verify", ScriptedResponse::body(200, "{\"email\":\"someone@example.com\"}"));
    const Ran noToken = varnelo({"account", "signin", email}, "123456\n");
    EXPECT_EQ(noToken.status, 1);
    EXPECT_EQ(noToken.err.trimmed(), QStringLiteral("The website accepted the code but sent no sign-in."));
    EXPECT_FALSE(noToken.out.contains(QStringLiteral("Signed in")));
    // The earlier sign-in survives whole: neither its token nor its e-mail address is replaced by
    // the one in the incomplete answer.
    EXPECT_EQ(storedToken(), server.script.token);
    EXPECT_EQ(storedSettings().value(QStringLiteral("accountEmail")).toString(), email);

    // A stand-in browser opener that notes the address it was given, and a
    // search path where no opener exists.
    QTemporaryDir withBrowser;
    QTemporaryDir withoutBrowser;
    const QString openedFile = withBrowser.filePath(QStringLiteral("opened"));
    {
        QFile opener(withBrowser.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        // The script saves its first argument without a trailing newline, so the file holds
        // exactly the address. The shell is named by absolute path and printf is built into common
        // shells, so the script also works when the search path is this folder alone.
        opener.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + openedFile.toUtf8() + "'\n");
        // Closing writes out the buffered script, and Linux refuses to run a file that is still
        // open for writing. The execute permission must be added because a newly created file
        // lacks it.
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const struct {
        const char *name;
        QString path;
        // When false, the service answers with an empty address while the opener is still
        // available, so the two failures are told apart.
        bool sendsAddress;
        int status;
        QString out;
        QString err;
    } cases[] = {
        {"opened", withBrowser.path(), true, 0, "Opened /dashboard in your browser.", ""},
        {"no address", withBrowser.path(), false, 1, "", "The website sent no address to open for /dashboard."},
        {"no browser", withoutBrowser.path(), true, 1, "",
         "No web browser could be started to open /dashboard. Set a default browser and try again."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The file from the first case would otherwise still be there and fail the check that the
        // later cases open nothing.
        QFile::remove(openedFile);
        searchPath = c.path;
        if (!c.sendsAddress)
            server.answerNext("api/v1/web-link", ScriptedResponse::body(200, "{\"url\":\"\"}"));
        const Ran open = varnelo({"account", "open", "/dashboard"});
        EXPECT_EQ(open.status, c.status);
        EXPECT_EQ(open.out.trimmed(), c.out);
        EXPECT_EQ(open.err.trimmed(), c.err);
        if (c.status == 0) {
            // The opener can outlive the command that started it, so the file may appear only
            // after varnelo has exited.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(openedFile); }, 5000));
            QFile opened(openedFile);
            // The shell creates the file for the redirection before printf writes to it, so
            // existence alone doesn't mean the address is there.
            ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() > 0; }, 5000));
            ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
            // Compares the path only and leaves the rest of the address open.
            EXPECT_EQ(QUrl(QString::fromUtf8(opened.readAll())).path(), QStringLiteral("/dashboard"));
        } else {
            EXPECT_FALSE(QFile::exists(openedFile));
        }
    }
}

TEST_P(AccountCommandTest, UsageMistakesExitWithTwo)
{
    // In order: no subcommand, no e-mail address, `--code` as the option, an unknown subcommand, a
    // surplus argument, and no page to open.
    const QList<QStringList> cases = {
        {"account"},
        {"account", "signin"},
        {"account", "signin", "--code", email},
        {"account", "frobnicate"},
        {"account", "status", "now"},
        {"account", "open"},
    };
    for (const QStringList &args : cases) {
        const Ran run = varnelo(args);
        EXPECT_EQ(run.status, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("varnelo: "))) << run.err.toStdString();
    }
    // Holds for the whole test: neither the setup nor a rejected command line may contact the
    // service.
    EXPECT_TRUE(server.requests().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Secrets, AccountCommandTest, ::testing::Values(Keyring::running, Keyring::none),
                         [](const ::testing::TestParamInfo<Keyring> &info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and each must be unique within the suite.
                             return info.param == Keyring::running ? "InTheKeyring" : "InTheSettingsFile";
                         });
