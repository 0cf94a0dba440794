/*
 * Checks how account JSON is turned into records and how those records are fetched. The first
 * tests hand parsed literals straight to the read functions, so they need neither a token nor a
 * server. The fetch tests store or remove a token, start a job, wait for its outcome and then look
 * at what the test server recorded. Those recorded requests add up within a test, so checks on the
 * last request or on a request count depend on the order of the fetches.
 */
#include "AccountFixture.h"
#include "AccountUsage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <functional>

namespace Key = Config::Key;

namespace {

// Malformed JSON gives an empty object here, not a failure, so a typing slip in a literal shows up
// as a record full of defaults.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Expected times are built in UTC, so the time zone of the machine plays no part.
QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

} // namespace

// A percentage is divided by 100 and held within 0 to 1: 37.5 gives 0.375, 150 gives 1.0 and -20
// gives 0.0. Numbers written as strings are not converted; they count as absent.
TEST(AccountRecords, LimitReading)
{
    const struct { const char *json; double fraction; std::optional<qint64> resetsAt; } cases[] = {
        {R"({"percent": 37.5, "resets_at": 1765000000})", 0.375, 1765000000},
        {R"({"percent": 150})", 1.0, std::nullopt},
        {R"({"percent": -20, "resets_at": 0})", 0.0, 0},
        {R"({"percent": "50", "resets_at": "1765000000"})", 0.0, std::nullopt},
        {R"({})", 0.0, std::nullopt},
    };
    for (const auto &c : cases) {
        const AccountLimit limit = AccountLimit::read(parse(c.json));
        EXPECT_DOUBLE_EQ(limit.fraction, c.fraction) << c.json;
        // The row holds plain seconds and becomes a date only when it has a value, so a reset time
        // of 0 expects the epoch, not a missing time.
        EXPECT_EQ(limit.resetsAt, c.resetsAt ? std::optional(at(*c.resetsAt)) : std::nullopt) << c.json;
    }
    // A value that is not an object reads as the default limit.
    EXPECT_EQ(AccountLimit::read(QJsonValue(40)), AccountLimit());
    EXPECT_EQ(AccountLimit::read(QJsonArray{1, 2}), AccountLimit());
}

TEST(AccountRecords, InfoReading)
{
    const AccountInfo empty = AccountInfo::read({});
    EXPECT_EQ(empty.email, QString());
    EXPECT_EQ(empty.planName, QString());
    EXPECT_EQ(empty.periodEnd, at(0));
    EXPECT_EQ(empty.fiveHour, AccountLimit());
    EXPECT_EQ(empty.week, AccountLimit());

    // The numeric name and the missing week limit are deliberate: each must fall back to its
    // default without disturbing the fields around it.
    const AccountInfo info = AccountInfo::read(parse(R"({
        "email": "rina@example.com", "name": 5, "plan_name": "Pro", "state": "trial",
        "message": "Trial ends soon.", "usage_text": "Half used", "period_end": 1767225600,
        "dashboard_url": "/dashboard",
        "limits": {"5h": {"percent": 150, "resets_at": 1765000000}}})"));
    EXPECT_EQ(info.email, QStringLiteral("rina@example.com"));
    EXPECT_EQ(info.name, QString());
    EXPECT_EQ(info.state, QStringLiteral("trial"));
    EXPECT_EQ(info.usageText, QStringLiteral("Half used"));
    EXPECT_EQ(info.periodEnd, at(1767225600));
    EXPECT_EQ(info.dashboardURL, QStringLiteral("/dashboard"));
    EXPECT_DOUBLE_EQ(info.fiveHour.fraction, 1.0);
    EXPECT_EQ(info.fiveHour.resetsAt, at(1765000000));
    EXPECT_EQ(info.week, AccountLimit());

    // Members of the wrong type, here a list for the limits and a word for the date, still leave a
    // default limit.
    EXPECT_EQ(AccountInfo::read(parse(R"({"limits": [1], "period_end": "soon"})")).fiveHour, AccountLimit());

    // Views read the record through its properties.
    const QVariant carried = QVariant::fromValue(info);
    // A property missing from the meta-object would read as an invalid variant, whose string is
    // empty, so the comparison with the plan name would fail.
    const QMetaObject &meta = AccountInfo::staticMetaObject;
    const QMetaProperty planName = meta.property(meta.indexOfProperty("planName"));
    EXPECT_EQ(planName.readOnGadget(carried.constData()).toString(), QStringLiteral("Pro"));
}

TEST(AccountRecords, BillingReading)
{
    // The current time is passed in, which makes the date given to undated payments predictable.
    const QDateTime now = at(1765500000);
    const AccountBilling billing = AccountBilling::read(parse(R"({
        "plan": {"name": "Pro", "state": "active", "message": "Renews soon.", "ends": 0, "team": "Office"},
        "payments": [
            {"id": 77, "date": 1764547200, "plan": "Pro", "what": "Pro, yearly", "billing": "yearly",
             "amount": 86.9, "status": "paid", "ends": 1796083200},
            {"id": 12, "date": 0, "billing": "Yearly", "ends": -5},
            {"id": 3}
        ],
        "plans": [
            {"code": "basic", "name": "Basic", "description": "Light use", "monthly": 4.99, "yearly": 48,
             "yearly_discount": 20, "current": false, "path": "/buy/basic"},
            {"code": "pro", "current": true}
        ]})"), now);

    EXPECT_EQ(billing.current.name, QStringLiteral("Pro"));
    EXPECT_EQ(billing.current.team, QStringLiteral("Office"));
    EXPECT_FALSE(billing.current.ends.has_value()) << "an end of 0 is no date";

    ASSERT_EQ(billing.payments.size(), 3);
    const AccountPayment &first = billing.payments.at(0);
    // The id is the payment's position in the list; the 77 in the JSON is not used.
    EXPECT_EQ(first.id, 0);
    EXPECT_EQ(first.date, at(1764547200));
    EXPECT_EQ(first.what, QStringLiteral("Pro, yearly"));
    EXPECT_TRUE(first.yearly);
    // Fractions are cut off, not rounded: 86.9 becomes 86, and the monthly 4.99 below becomes 4.
    EXPECT_EQ(first.amount, 86);
    EXPECT_EQ(first.status, QStringLiteral("paid"));
    EXPECT_EQ(first.ends, at(1796083200));
    EXPECT_EQ(billing.payments.at(1).id, 1);
    EXPECT_EQ(billing.payments.at(1).date, now) << "a date of 0 means now";
    // The match is case-sensitive: "Yearly" does not count as yearly.
    EXPECT_FALSE(billing.payments.at(1).yearly);
    // A negative end, here -5, is no date either.
    EXPECT_FALSE(billing.payments.at(1).ends.has_value());
    EXPECT_EQ(billing.payments.at(2).id, 2);
    EXPECT_EQ(billing.payments.at(2).date, now) << "an undated payment is dated now";

    ASSERT_EQ(billing.plans.size(), 2);
    EXPECT_EQ(billing.plans.at(0).monthly, 4);
    EXPECT_EQ(billing.plans.at(0).yearly, 48);
    EXPECT_EQ(billing.plans.at(0).yearlyDiscount, 20);
    EXPECT_EQ(billing.plans.at(0).path, QStringLiteral("/buy/basic"));
    EXPECT_TRUE(billing.plans.at(1).current);
    // A plan that names no path gets the dashboard's.
    EXPECT_EQ(billing.plans.at(1).path, QStringLiteral("/dashboard"));
}

// One element that is not an object empties the whole list: the 5 also discards the valid payment
// of 900 before it.
TEST(AccountRecords, BillingListsWithAStrayElementAreEmpty)
{
    const AccountBilling billing = AccountBilling::read(parse(R"({
        "plan": "Pro",
        "payments": [{"amount": 900}, 5],
        "plans": {"code": "pro"}})"));
    EXPECT_EQ(billing.current, AccountCurrentPlan());
    EXPECT_TRUE(billing.payments.isEmpty());
    EXPECT_TRUE(billing.plans.isEmpty());
    EXPECT_TRUE(AccountBilling::read({}).payments.isEmpty());
}

class AccountFetchTest : public AccountFixture
{
};

TEST_F(AccountFetchTest, WithoutATokenBothFetchesAreSignedOutAtOnce)
{
    // These are functions, not jobs, so that each fetch starts only after the loop below has set
    // the token state.
    const std::function<AccountJob *()> fetches[] = {
        [&] { return Account::fetchInfo(&owner); },
        [&] { return Account::fetchBilling(&owner); },
    };
    // The null string selects the case where the key is removed; the other entry is stored as it
    // stands.
    for (const QString &token : {QString(), QStringLiteral("")}) {
        if (token.isNull())
            settings.store().remove(Key::accountToken);
        else
            settings.store().setString(Key::accountToken, token);
        for (const auto &fetch : fetches) {
            const Outcome outcome = run(fetch());
            ASSERT_TRUE(outcome.error.has_value());
            EXPECT_EQ(outcome.error->kind(), CloudError::Kind::signedOut);
        }
    }
    // None of the four runs may reach the server.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AccountFetchTest, FetchesSendTheTokenAndReadTheAnswer)
{
    signIn(QStringLiteral("vt-fetch"));
    const auto info = run(Account::fetchInfo(&owner)).result.value<Account::Info>();
    // Both sides go through the same reader, so this checks the transfer; the reading itself is
    // tested above.
    EXPECT_EQ(info, AccountInfo::read(AccountTestServer::sampleStatus()));
    RecordedRequest sent = server.requests().last();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path, "/api/v1/me");
    EXPECT_EQ(sent.header("Authorization"), "Bearer vt-fetch");

    const auto billing = run(Account::fetchBilling(&owner)).result.value<Account::Billing>();
    EXPECT_EQ(billing.plans.size(), 2);
    EXPECT_EQ(billing.payments.size(), 1);
    sent = server.requests().last();
    EXPECT_EQ(sent.path, "/api/v1/billing");
    EXPECT_EQ(sent.header("Authorization"), "Bearer vt-fetch");
}

TEST_F(AccountFetchTest, UsageFetcherDeliversOnlySuccessesToALivingContext)
{
    signIn();
    const AccountUsage::Fetcher fetch = AccountUsage::fetcher();
    QList<QVariant> delivered;
    const auto done = [&delivered](const QVariant &info) { delivered.append(info); };

    auto context = std::make_unique<QObject>();
    fetch(context.get(), done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delivered.isEmpty(); }, 5000));
    EXPECT_EQ(delivered.first().value<Account::Info>().planName, QStringLiteral("Pro"));

    // A failure is silent.
    server.answerNext("api/v1/me", ScriptedResponse::body(500, "{}"));
    fetch(context.get(), done);
    // This waits only for the request to arrive; that nothing was delivered for it is settled by
    // the final count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsTo("api/v1/me").size() == 2; }, 5000));

    // A context gone before the answer hears nothing.
    ScriptedResponse slow = ScriptedResponse::body(200, QJsonDocument(AccountTestServer::sampleStatus()).toJson());
    // The delay leaves time to destroy the context after the request has arrived but before its
    // answer does.
    slow.pieces.first().delayMs = 300;
    server.answerNext("api/v1/me", slow);
    fetch(context.get(), done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsTo("api/v1/me").size() == 3; }, 5000));
    context.reset();
    // Waiting 600 ms outlasts the 300 ms delay, so a wrong delivery would have time to show.
    QTest::qWait(600);
    // Still only the first success: this covers both the failed fetch and the one whose context is
    // gone.
    EXPECT_EQ(delivered.size(), 1);
}
