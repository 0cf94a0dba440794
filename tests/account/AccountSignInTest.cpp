/*
 * Checks signing in and out against a scripted HTTP server: asking for a code or link, verifying,
 * waiting for a link, opening a web page and signing out. A test stores a website address, may
 * queue an answer for one path with answerNext, starts a job and lets run() turn it into an
 * Outcome with a result or an error. It then compares what the server recorded, what the settings
 * store holds and how often signedIn and signedOut fired. The server, store and counters come from
 * the fixture and last for the whole test, so tables that loop over cases must reset or subtract
 * what earlier rows left behind.
 */
#include "AccountFixture.h"
#include "BackendError.h"
#include "CloudClient.h"
#include "LinkWaitJob.h"
#include "StreamJob.h"

#include <QJsonDocument>

#include <functional>

namespace Key = Config::Key;

namespace {

const QString email = QStringLiteral("rina@example.com");
// The expected sentences are spelled out here instead of being taken from the code under test, so
// a change of wording makes these tests fail.
const QString addressFirst = QStringLiteral("Enter the Varnelo website address first.");
const QString cannotReach = QStringLiteral("Can't reach the Varnelo website. Check the address and your internet connection.");
// Expected in place of cannotReach when the bundle holds MorvantaCloudURL.
const QString cannotConnect = QStringLiteral("Can't connect to Varnelo. Check your internet or office network connection.");
// SHA-256 of "morvanta-mac:" + the fake computer's hardware identifier.
const QString fakeDeviceID = QStringLiteral("40bd0505df76421a65b45e13851895aa3019e78722ad333fd39c4b03df16b8b6");

// Passing {} as the object gives a body that is valid JSON without members, which is a different
// case from a body that is no JSON at all.
ScriptedResponse jsonAnswer(int status, const QJsonObject &object)
{
    return ScriptedResponse::body(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Builds {"error":{"message":...}}, the nesting from which the website's own sentence is read. An
// "error" that is a plain string does not count, as a row in FailureSentences shows.
QJsonObject errorBody(const QString &message)
{
    return {{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message}}}};
}

} // namespace

class AccountSignInTest : public AccountFixture
{
};

TEST_F(AccountSignInTest, WebsiteAddressNeedsAnHttpScheme)
{
    const struct { const char *stored; const char *expected; } cases[] = {
        {"", nullptr},
        {"varnelo.example", nullptr},
        {"ftp://varnelo.example", nullptr},
        {"http://[broken", nullptr},
        {"https://varnelo.example", "https://varnelo.example/api/v1/me"},
        {"http://office.lan:8080/varnelo", "http://office.lan:8080/varnelo/api/v1/me"},
    };
    for (const auto &c : cases) {
        settings.store().setString(Key::accountURL, QString::fromUtf8(c.stored));
        const auto url = Account::websiteURL(QStringLiteral("api/v1/me"));
        // The loop handles both kinds of row, and the stored address is printed on failure because
        // the assertion line is the same for several of them.
        if (c.expected)
            EXPECT_EQ(url, QUrl(QString::fromUtf8(c.expected))) << c.stored;
        else
            EXPECT_FALSE(url.has_value()) << c.stored;
    }
    EXPECT_EQ(Account::addressMissing().description(), addressFirst);
}

TEST_F(AccountSignInTest, UnusableAddressStopsEveryRequestBeforeAnyTraffic)
{
    settings.store().setString(Key::accountURL, QStringLiteral("varnelo.example"));
    // A token is stored first because fetchInfo, fetchBilling and openWebLink fail as signed out
    // without one. With it, the address is the one thing left that can stop them.
    signIn();
    // The calls are kept as functions so that a job starts only when its turn comes, directly
    // before run() waits for it.
    const std::function<AccountJob *()> operations[] = {
        [&] { return Account::startCode(email, &owner); },
        [&] { return account.startLink(email, &owner); },
        [&] { return account.verify(email, QStringLiteral("123456"), &owner); },
        [&] { return account.waitForLink(QStringLiteral("wait-1"), &owner); },
        [&] { return account.openWebLink(QStringLiteral("/dashboard"), &owner); },
        [&] { return Account::fetchInfo(&owner); },
        [&] { return Account::fetchBilling(&owner); },
    };
    for (const auto &start : operations) {
        const Outcome outcome = run(start());
        EXPECT_EQ(outcome.description(), addressFirst);
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AccountSignInTest, FailureSentences)
{
    // Bundle contents for the account-only row. The same refused connection is then worded as
    // cannotConnect, which does not ask the user to check a website address.
    const QVariantMap accountOnly{{QStringLiteral("MorvantaCloudURL"), closedAddress()}};
    // The rule behind the table: an error.message with visible text is shown as it is, otherwise
    // the status number is. So 400 with "That code has expired." gives that sentence, while 429
    // with a message of only white space gives "Varnelo website error 429." The statuses 201 and
    // 204 count as failures too, even when the 201 carries a token.
    const struct {
        const char *name;
        std::optional<ScriptedResponse> answer; // none: nothing listens
        bool accountOnlyBuild;
        bool withToken; // fetchInfo (Authorization) rather than verify
        QString expected;
    } cases[] = {
        {"nothing listens", std::nullopt, false, false, cannotReach},
        {"nothing listens, account-only", std::nullopt, true, false, cannotConnect},
        {"website message", jsonAnswer(400, errorBody(QStringLiteral("That code has expired."))), false, false,
         QStringLiteral("That code has expired.")},
        {"5xx without JSON", ScriptedResponse::body(502, "Bad gateway", "text/plain"), false, false,
         QStringLiteral("Varnelo website error 502.")},
        {"error that is not an object", jsonAnswer(500, {{QStringLiteral("error"), QStringLiteral("boom")}}), false,
         false, QStringLiteral("Varnelo website error 500.")},
        {"401 without Authorization, message", jsonAnswer(401, errorBody(QStringLiteral("Wrong code."))), false, false,
         QStringLiteral("Wrong code.")},
        {"401 without Authorization, no message", jsonAnswer(401, {}), false, false,
         QStringLiteral("Varnelo website error 401.")},
        {"empty message", jsonAnswer(400, errorBody(QString())), false, false,
         QStringLiteral("Varnelo website error 400.")},
        {"blank message", jsonAnswer(429, errorBody(QStringLiteral(" \n "))), false, false,
         QStringLiteral("Varnelo website error 429.")},
        {"401 with Authorization", jsonAnswer(401, errorBody(QStringLiteral("Token revoked."))), false, true,
         CloudError::signedOut().description()},
        {"201 is no success", jsonAnswer(201, {{QStringLiteral("token"), QStringLiteral("t")}}), false, false,
         QStringLiteral("Varnelo website error 201.")},
        {"204 is no success", ScriptedResponse::body(204, ""), false, true,
         QStringLiteral("Varnelo website error 204.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settings.setBundle(c.accountOnlyBuild ? accountOnly : QVariantMap());
        // A row without an answer uses an address where nothing listens, so the failure comes from
        // the network and not from a status.
        settings.store().setString(Key::accountURL, c.answer ? server.url().toString() : closedAddress());
        // Without this, the token stored for a withToken row would still be there in the next
        // verify row and break its hasStored check.
        settings.store().remove(Key::accountToken);
        // The path must be the one that the operation started below requests: me for fetchInfo,
        // auth/verify for verify.
        if (c.answer)
            server.answerNext(c.withToken ? "api/v1/me" : "api/v1/auth/verify", *c.answer);
        if (c.withToken)
            signIn();
        const Outcome outcome = run(c.withToken ? Account::fetchInfo(&owner)
                                                : account.verify(email, QStringLiteral("123456"), &owner));
        ASSERT_TRUE(outcome.error.has_value());
        // A 401 means signed out only if the request carried Authorization. The same status in
        // reply to verify is about the code, so it stays a server error with the website's
        // message, such as "Wrong code."
        EXPECT_EQ(outcome.error->kind(), c.expected == CloudError::signedOut().description()
                                             ? CloudError::Kind::signedOut
                                             : CloudError::Kind::server);
        EXPECT_EQ(outcome.description(), c.expected);
        // For the withToken rows this also says that the token survives a failed fetch. Even a 401
        // reports signed out without removing it from the store.
        EXPECT_EQ(hasStored(Key::accountToken), c.withToken) << "a failed verify stores nothing";
    }
    EXPECT_EQ(signedIn.count(), 0);
}

TEST_F(AccountSignInTest, StartingASignInReturnsTheWebsiteMessageOrADefault)
{
    // startCode is static and posts nothing but the address. Its result is the plain sentence to
    // show to the user.
    Outcome code = run(Account::startCode(email, &owner));
    EXPECT_EQ(code.result.toString(), QStringLiteral("Check your e-mail for the code."));
    RecordedRequest sent = server.requests().last();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.json(), (QJsonObject{{QStringLiteral("email"), email}}));

    // startLink runs on the account object, since it also sends the device label. It asks for a
    // wait key as well, so its result is a LinkStart with the message and the key that waitForLink
    // needs.
    const Outcome link = run(account.startLink(email, &owner));
    const auto start = link.result.value<Account::LinkStart>();
    EXPECT_EQ(start.message, QStringLiteral("Check your e-mail for the sign-in link."));
    EXPECT_EQ(start.waitKey, QStringLiteral("wait-1"));
    EXPECT_EQ(server.requests().last().json(),
              (QJsonObject{{QStringLiteral("email"), email},
                           {QStringLiteral("device"), QStringLiteral("Linux \u00B7 Test Computer")},
                           {QStringLiteral("wait"), true}}));

    // Members of another type count as missing.
    const QJsonObject odd{{QStringLiteral("message"), 7}, {QStringLiteral("wait_key"), QJsonValue()}};
    // The answer is still a 200 and the job succeeds. The number 7 is no string, so the default
    // sentence with the typed address takes its place.
    server.answerNext("api/v1/auth/start", jsonAnswer(200, odd));
    EXPECT_EQ(run(Account::startCode(email, &owner)).result.toString(), QStringLiteral("We sent a code to rina@example.com."));
    // Queued a second time because an answer given to answerNext serves one request, after which
    // the server returns to its usual script.
    server.answerNext("api/v1/auth/start", jsonAnswer(200, odd));
    const auto fallback = run(account.startLink(email, &owner)).result.value<Account::LinkStart>();
    EXPECT_EQ(fallback.message, QStringLiteral("We sent a sign-in link to rina@example.com."));
    // A null wait_key leaves the optional empty, so callers must check it before they start
    // waitForLink.
    EXPECT_FALSE(fallback.waitKey.has_value());
}

TEST_F(AccountSignInTest, VerifyStoresTheTokenAndEmailAndAnnouncesTheSignIn)
{
    // The white space around the token checks the trimming: it must be stored as
    // "vt-issued-token", since the stored text later goes into the Authorization header.
    server.script.token = QStringLiteral("  vt-issued-token \n");
    // Differs from the address given to verify, so the check below can tell that the website's
    // spelling is stored and not what the user typed.
    server.script.email = QStringLiteral("Rina.Akter@example.com");
    settings.store().setString(Key::accountEmail, QStringLiteral("old@example.com"));

    const Outcome outcome = run(account.verify(email, QStringLiteral("123456"), &owner));
    ASSERT_EQ(outcome.finishedCount, 1) << outcome.description().toStdString();
    EXPECT_EQ(stored(Key::accountToken), QStringLiteral("vt-issued-token"));
    EXPECT_EQ(stored(Key::accountEmail), QStringLiteral("Rina.Akter@example.com"));
    ASSERT_EQ(signedIn.count(), 1);
    // The signal's argument tells the two ways in apart: it is empty after a code and "link" after
    // waitForLink.
    EXPECT_EQ(signedIn.first().first().toString(), QString());
    // The result is the same kind of record that fetchInfo delivers. It is read from the verify
    // answer itself, without a second request; the redirect test, which counts the requests,
    // depends on that.
    const auto info = outcome.result.value<Account::Info>();
    EXPECT_EQ(info.planName, QStringLiteral("Pro"));
    // The fraction is the percentage divided by 100, so 0.375 is 37.5 percent of the five-hour
    // limit.
    EXPECT_DOUBLE_EQ(info.fiveHour.fraction, 0.375);

    const RecordedRequest sent = server.requestsTo("api/v1/auth/verify").last();
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    // This request is what obtains the token, so it carries none. A 401 in reply is therefore
    // handled as a plain website error.
    EXPECT_FALSE(sent.hasHeader("Authorization"));
    EXPECT_EQ(sent.json(), (QJsonObject{{QStringLiteral("email"), email},
                                        {QStringLiteral("code"), QStringLiteral("123456")},
                                        {QStringLiteral("device"), QStringLiteral("Linux \u00B7 Test Computer")},
                                        {QStringLiteral("device_id"), fakeDeviceID}}));
}

TEST_F(AccountSignInTest, VerifyAnswerWithoutTokenIsAFailureThatChangesNothing)
{
    // An earlier sign-in is put in place so that the test can tell values that were left alone
    // from values that were cleared or overwritten.
    signIn(QStringLiteral("vt-earlier"));
    settings.store().setString(Key::accountEmail, QStringLiteral("earlier@example.com"));
    // These answers all arrive with status 200, so it is the check of the token that must fail
    // them. It has to treat a missing token, one that is blank after trimming and one that is a
    // number alike, and it must run before the email is stored.
    const QJsonObject answers[] = {
        {{QStringLiteral("email"), QStringLiteral("rina@example.com")}},
        {{QStringLiteral("token"), QString()}, {QStringLiteral("email"), QStringLiteral("rina@example.com")}},
        {{QStringLiteral("token"), QStringLiteral(" \n ")}},
        {{QStringLiteral("token"), 42}},
    };
    for (const QJsonObject &answer : answers) {
        SCOPED_TRACE(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString());
        server.answerNext("api/v1/auth/verify", jsonAnswer(200, answer));
        const Outcome outcome = run(account.verify(email, QStringLiteral("123456"), &owner));
        EXPECT_EQ(outcome.finishedCount, 0);
        EXPECT_EQ(outcome.description(), QStringLiteral("The website accepted the code but sent no sign-in."));
        EXPECT_EQ(stored(Key::accountToken), QStringLiteral("vt-earlier"));
        EXPECT_EQ(stored(Key::accountEmail), QStringLiteral("earlier@example.com"));
    }
    EXPECT_EQ(signedIn.count(), 0);
    // The failed attempt must not end the earlier sign-in either, so neither signal may fire.
    EXPECT_EQ(signedOut.count(), 0);
}

// The website moved: its old address answers every request with a redirect
// to the same path at the new one.
TEST_F(AccountSignInTest, EveryRequestFollowsTheWebsitesRedirects)
{
    // Two servers take part: oldSite only redirects, and the fixture's server gives the real
    // answers. A call therefore leaves one request in each of them.
    TestHttpServer oldSite;
    ASSERT_TRUE(oldSite.listen());
    // The fallback captures this by reference, so assigning it in the loop changes the redirect
    // status without installing a new fallback.
    int status = 301;
    oldSite.setFallback([&](const RecordedRequest &request) {
        // mid(4) cuts off "/old": a request for /old/api/v1/me is sent on to /api/v1/me at the new
        // server.
        ScriptedResponse moved = ScriptedResponse::body(status, "moved", "text/plain");
        moved.headers.append(std::pair<QByteArray, QByteArray>(
            "Location", server.url(QString::fromUtf8(request.path.mid(4))).toEncoded()));
        return moved;
    });
    settings.store().setString(Key::accountURL, oldSite.url(QStringLiteral("/old")).toString());

    // HTTP allows clients to turn a redirected POST into a GET for 301 and 302, but not for 307
    // and 308. Here all four must keep the method and body, and the token must go along to the new
    // address.
    for (int code : {301, 302, 307, 308}) {
        SCOPED_TRACE(code);
        status = code;
        // Removed so that the check after verify cannot pass on the token from the previous status
        // code.
        settings.store().remove(Key::accountToken);
        const Outcome started = run(Account::startCode(email, &owner));
        EXPECT_EQ(started.finishedCount, 1) << started.description().toStdString();
        const Outcome verified = run(account.verify(email, QStringLiteral("123456"), &owner));
        ASSERT_EQ(verified.finishedCount, 1) << verified.description().toStdString();
        EXPECT_EQ(stored(Key::accountToken), server.script.token);
        const Outcome info = run(Account::fetchInfo(&owner));
        EXPECT_EQ(info.finishedCount, 1) << info.description().toStdString();

        // The chat goes through CloudClient and not through Account, but uses the same stored
        // address and token, so it has to follow redirects as well. It is a StreamJob, which is
        // why its signals are collected by hand here.
        StreamJob *chat = CloudClient::account().stream({{QStringLiteral("user"), QStringLiteral("ami kal ashbo na")}},
                                                        QStringLiteral("rewrite"), &owner);
        QString text;
        bool ended = false;
        QObject::connect(chat, &StreamJob::piece, chat, [&](const QString &piece) { text += piece; });
        QObject::connect(chat, &StreamJob::finished, chat, [&] { ended = true; });
        QObject::connect(chat, &StreamJob::failed, chat, [&](const BackendError &error) {
            // A failure also ends the wait, so it does not run into the timeout. Its description
            // replaces the collected text and so shows up in the comparison below.
            ended = true;
            text = error.description();
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
        EXPECT_EQ(text, QStringLiteral("Hello there."));

        // Each request arrived at the new address with its method, body and token.
        const QList<RecordedRequest> arrived = server.requests().mid(server.requests().size() - 4);
        // The order is that of the calls above: 0 is startCode, 1 verify, 2 fetchInfo and 3 the
        // chat. Taking the last four leaves out the requests of earlier status codes.
        ASSERT_EQ(arrived.size(), 4);
        EXPECT_EQ(arrived.at(0).path, "/api/v1/auth/start");
        EXPECT_EQ(arrived.at(0).json(), (QJsonObject{{QStringLiteral("email"), email}}));
        EXPECT_EQ(arrived.at(1).method, "POST");
        EXPECT_EQ(arrived.at(1).json().value(QStringLiteral("code")).toString(), QStringLiteral("123456"));
        EXPECT_EQ(arrived.at(2).path, "/api/v1/me");
        EXPECT_EQ(arrived.at(2).header("Authorization"), "Bearer " + server.script.token.toUtf8());
        EXPECT_EQ(arrived.at(3).method, "POST");
        EXPECT_EQ(arrived.at(3).header("X-Morvanta-Kind"), "rewrite");
        EXPECT_EQ(arrived.at(3).json().value(QStringLiteral("model")).toString(), QStringLiteral("morvanta"));
    }
    // Four status codes times four calls. An extra or repeated request, for example a verify that
    // fetched the account separately, would change this number.
    EXPECT_EQ(oldSite.requests().size(), 16);
}

TEST_F(AccountSignInTest, LinkWaitPollsUntilTheLinkIsUsed)
{
    // Makes the server answer one poll without a token before it hands one out. With the queued
    // 503 in front, the token comes on the third poll.
    server.script.linkPolls = 1;
    // The key must come from startLink, because the wait is for the link that this very call sent.
    const QString key = run(account.startLink(email, &owner)).result.value<Account::LinkStart>().waitKey.value();
    // 503 first, then 200 without a token, then the token.
    server.answerNext("api/v1/auth/wait", jsonAnswer(503, errorBody(QStringLiteral("Busy."))));

    // Allows three poll intervals for the three polls and two seconds on top for the requests
    // themselves.
    const Outcome outcome = run(account.waitForLink(key, &owner), 3 * LinkWaitJob::pollIntervalMs + 2000);
    EXPECT_EQ(outcome.finishedCount, 1) << outcome.description().toStdString();
    const auto polls = server.requestsTo("api/v1/auth/wait");
    // Neither the 503 nor the 200 without a token ends the wait. Both lead to another poll after
    // the pause.
    EXPECT_EQ(polls.size(), 3);
    // The poll carries the device label and ID because, like verify, it is the request whose
    // answer signs this computer in.
    EXPECT_EQ(polls.first().json(), (QJsonObject{{QStringLiteral("wait_key"), key},
                                                 {QStringLiteral("device"), QStringLiteral("Linux \u00B7 Test Computer")},
                                                 {QStringLiteral("device_id"), fakeDeviceID}}));
    EXPECT_EQ(stored(Key::accountToken), server.script.token);
    EXPECT_EQ(stored(Key::accountEmail), email);
    ASSERT_EQ(signedIn.count(), 1);
    EXPECT_EQ(signedIn.first().first().toString(), QStringLiteral("link"));
}

TEST_F(AccountSignInTest, LinkWaitEndsOnAClientError)
{
    // A 4xx is final here, unlike the 503 in the test above. Without a readable message the job
    // says that the sign-in has expired, where verify would give the status number.
    const struct { const char *name; ScriptedResponse answer; QString expected; } cases[] = {
        {"410 with message", jsonAnswer(410, errorBody(QStringLiteral("This link was already used."))),
         QStringLiteral("This link was already used.")},
        {"404 without message", jsonAnswer(404, {}), QStringLiteral("This sign-in has expired. Send a new link.")},
        {"400 without JSON", ScriptedResponse::body(400, "nope", "text/plain"),
         QStringLiteral("This sign-in has expired. Send a new link.")},
    };
    for (const auto &c : cases) {
        server.answerNext("api/v1/auth/wait", c.answer);
        const Outcome outcome = run(account.waitForLink(QStringLiteral("wait-x"), &owner));
        EXPECT_EQ(outcome.description(), c.expected) << c.name;
    }
    // One poll for each of the three rows, so none of these answers was retried.
    EXPECT_EQ(server.requestsTo("api/v1/auth/wait").size(), 3);
    EXPECT_FALSE(hasStored(Key::accountToken));
    EXPECT_EQ(signedIn.count(), 0);
}

TEST_F(AccountSignInTest, LinkWaitRetriesWhenTheWebsiteIsUnreachable)
{
    settings.store().setString(Key::accountURL, closedAddress());
    AccountJob *job = account.waitForLink(QStringLiteral("wait-1"), &owner);
    // Watches the job without waiting for its end, which run() would do; this job is expected to
    // be still going when the test checks it.
    JobWatch watch(job);
    // waitForLink returns the base type, but polls() belongs to LinkWaitJob. The static_cast is
    // unchecked and relies on the returned job really being of that type.
    auto *wait = static_cast<LinkWaitJob *>(job);
    // The first refused poll does not end the wait; the second one comes 2 seconds later.
    EXPECT_TRUE(QTest::qWaitFor([wait] { return wait->polls() == 2; }, LinkWaitJob::pollIntervalMs + 1500));
    EXPECT_FALSE(watch.outcome.ended());
    // The job is still waiting at this point, so the test has to end it.
    job->cancel();
}

TEST_F(AccountSignInTest, CancelledLinkWaitSendsNothingMoreAndStoresNothing)
{
    // Far more empty polls than the test lasts for, so the link does not get used and cancel() is
    // what stops the wait.
    server.script.linkPolls = 100;
    const QString key = run(account.startLink(email, &owner)).result.value<Account::LinkStart>().waitKey.value();

    // Cancelled during the pause between two polls.
    AccountJob *pausing = account.waitForLink(key, &owner);
    JobWatch pausingWatch(pausing);
    // Counts what the server received, so the first poll is known to be on its way before the test
    // goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsTo("api/v1/auth/wait").size() == 1; }, 3000));
    QTest::qWait(300); // the answer arrives and the pause begins
    pausing->cancel();
    // Longer than a whole pause, so a poll that was still scheduled after cancel() would have
    // reached the server by now.
    QTest::qWait(LinkWaitJob::pollIntervalMs + 300);
    EXPECT_EQ(server.requestsTo("api/v1/auth/wait").size(), 1);
    // A cancelled job reports neither success nor failure. Callers that cancel must not wait for
    // either signal.
    EXPECT_FALSE(pausingWatch.outcome.ended());

    // Cancelled while the answer carrying the token is on its way.
    ScriptedResponse late = jsonAnswer(200, {{QStringLiteral("token"), QStringLiteral("vt-late")}});
    // The delay keeps the answer back long enough for cancel() to run after the request has
    // arrived but before the token does.
    late.pieces.first().delayMs = 400;
    server.answerNext("api/v1/auth/wait", late);
    AccountJob *inFlight = account.waitForLink(key, &owner);
    JobWatch inFlightWatch(inFlight);
    // The count covers the whole test, so the first poll of this second job is number 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsTo("api/v1/auth/wait").size() == 2; }, 3000));
    inFlight->cancel();
    // Twice the 400 ms delay, so the late token would have been stored by now if the cancelled job
    // still handled it.
    QTest::qWait(800);
    EXPECT_FALSE(inFlightWatch.outcome.ended());
    EXPECT_FALSE(hasStored(Key::accountToken));
    EXPECT_EQ(signedIn.count(), 0);
}

TEST_F(AccountSignInTest, SignOutClearsTheTokenWhateverTheWebsiteDoes)
{
    // The last column is the number of requests that the server sees. It is 0 without a token,
    // when there is nothing to revoke, and 0 when unreachable, because that row's address leads
    // elsewhere.
    const struct { const char *name; bool token; bool reachable; std::optional<ScriptedResponse> answer; int requests; } cases[] = {
        {"no token", false, true, std::nullopt, 0},
        {"signed in", true, true, std::nullopt, 1},
        {"website error", true, true, jsonAnswer(500, {}), 1},
        {"unreachable", true, false, std::nullopt, 0},
    };
    settings.store().setString(Key::accountEmail, email);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The server and the signal counter keep counting through the table, so a row compares
        // against the values from before it.
        const qsizetype before = server.requests().size();
        const int notified = signedOut.count();
        settings.store().setString(Key::accountURL, c.reachable ? server.url().toString() : closedAddress());
        if (c.token)
            signIn(QStringLiteral("vt-to-revoke"));
        if (c.answer)
            server.answerNext("api/v1/logout", *c.answer);
        // Signing out has no failure to report: a 500 or a refused connection still finishes, and
        // the token is removed locally either way.
        EXPECT_EQ(run(Account::signOut(&owner)).finishedCount, 1);
        EXPECT_EQ(server.requests().size() - before, c.requests);
        if (c.requests) {
            EXPECT_EQ(server.requests().last().header("Authorization"), "Bearer vt-to-revoke");
            EXPECT_EQ(server.requests().last().method, "POST");
        }
        EXPECT_FALSE(hasStored(Key::accountToken));
        // Sign-out leaves the e-mail address alone. It is stored once before the loop and must
        // survive all four rows.
        EXPECT_EQ(stored(Key::accountEmail), email);
        // The signal fires even in the row that had no token to begin with, so listeners must cope
        // with a sign-out while already signed out.
        EXPECT_EQ(signedOut.count(), notified + 1);
    }
}

TEST_F(AccountSignInTest, SignOutGivesUpOnASilentWebsiteAfterFiveSeconds)
{
    signIn();
    server.answerNext("api/v1/logout", ScriptedResponse::silence());
    // The website sends no answer, so the job has to give up by itself. It gets 6500 ms here,
    // which leaves 1.5 seconds beyond its five.
    const Outcome outcome = run(Account::signOut(&owner), 6500);
    EXPECT_EQ(outcome.finishedCount, 1);
    EXPECT_FALSE(hasStored(Key::accountToken));
    EXPECT_EQ(signedOut.count(), 1);
}

TEST_F(AccountSignInTest, OpenWebLinkOpensTheSignedInPage)
{
    // No token is stored yet, so the job fails as signed out before it sends anything.
    EXPECT_EQ(run(account.openWebLink(QStringLiteral("/dashboard"), &owner)).error->kind(), CloudError::Kind::signedOut);
    EXPECT_TRUE(server.requests().isEmpty());

    signIn(QStringLiteral("vt-web"));
    const Outcome outcome = run(account.openWebLink(QStringLiteral("/dashboard"), &owner));
    EXPECT_EQ(outcome.finishedCount, 1);
    EXPECT_EQ(outcome.result.value<Account::PageOpening>(), Account::PageOpening::opened);
    const RecordedRequest sent = server.requests().last();
    EXPECT_EQ(sent.path, "/api/v1/web-link");
    EXPECT_EQ(sent.header("Authorization"), "Bearer vt-web");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.json(), (QJsonObject{{QStringLiteral("next"), QStringLiteral("/dashboard")}}));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().path(), QStringLiteral("/dashboard"));
    // The address to open comes from the website's answer and carries a one-time session. The
    // stored token goes only into the request header and not into the address given to the
    // browser.
    EXPECT_EQ(opened.first().query(), QStringLiteral("session=one-time-login"));

    // No usable web address in the answer: nothing opens, and that is no failure.
    for (const QJsonValue &url : {QJsonValue(3), QJsonValue(QStringLiteral("file:///etc/passwd")),
                                  QJsonValue(QStringLiteral("javascript:alert(1)")),
                                  QJsonValue(QStringLiteral("ssh://host/"))}) {
        // The number is no string at all. The other values are strings, but their schemes are
        // file, javascript and ssh, and such addresses must not be handed to the desktop.
        server.answerNext("api/v1/web-link", jsonAnswer(200, {{QStringLiteral("url"), url}}));
        const Outcome nothing = run(account.openWebLink(QStringLiteral("/billing"), &owner));
        EXPECT_EQ(nothing.finishedCount, 1);
        EXPECT_EQ(nothing.result.value<Account::PageOpening>(), Account::PageOpening::noAddress);
    }
    // Still the one page from the first call, so none of the four answers above was opened.
    EXPECT_EQ(opened.size(), 1);

    // A browser that does not start is told apart from one that did.
    browserStarts = false;
    // The website gives its usual good address again, so the difference comes from the browser
    // alone. This still counts as finished: callers must look at PageOpening to tell opened,
    // noAddress and noBrowser apart.
    const Outcome noBrowser = run(account.openWebLink(QStringLiteral("/billing"), &owner));
    EXPECT_EQ(noBrowser.finishedCount, 1);
    EXPECT_EQ(noBrowser.result.value<Account::PageOpening>(), Account::PageOpening::noBrowser);
}

TEST_F(AccountSignInTest, DeviceIdentity)
{
    EXPECT_EQ(account.deviceID(), fakeDeviceID);
    // A fixed pair of input and output. Changing the prefix, the hash or the way it is written out
    // would give a computer a new ID and fail here.
    EXPECT_EQ(Account::deviceIDFor(QStringLiteral("4c4c4544004e3510804ac4c04f4b4e32")),
              QStringLiteral("e841e8325ff40dcc56f7393ae417d7c26a0bd115f848ce385e6cab75de2d6350"));
    // Without an identifier nothing is hashed. Hashing the bare prefix would give every such
    // computer the same ID.
    EXPECT_EQ(Account::deviceIDFor(std::nullopt), QString());
    EXPECT_EQ(account.deviceLabel(), QStringLiteral("Linux \u00B7 Test Computer"));
    // The part after the dot is the computer's name. "Linux" fills in when there is none, hence
    // the doubled word.
    EXPECT_EQ(Account::deviceLabelFor(std::nullopt), QStringLiteral("Linux \u00B7 Linux"));

    // An unreadable identifier still lets the sign-in go out, with an empty one.
    systemInfo.uuid.reset();
    // deviceID() was already called above, so this also shows that it reads the identifier afresh
    // and does not keep the first result.
    EXPECT_EQ(account.deviceID(), QString());
    run(account.verify(email, QStringLiteral("123456"), &owner));
    // The member is sent as a string and not left out: a missing key would read as undefined,
    // which does not equal a string value.
    EXPECT_EQ(server.requests().last().json().value(QStringLiteral("device_id")), QJsonValue(QString()));
}
