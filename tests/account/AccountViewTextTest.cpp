// The texts the account views derive from account data: dates, money, usage
// bars, billing rows, the sign-in address rule and code filter.
#include "AccountLimit.h"
#include "AccountText.h"
#include "BillingViewModel.h"
#include "SignInViewModel.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Fixed locales keep the expected texts independent of the settings of the computer that runs the
// tests.
const QLocale us(QLocale::English, QLocale::UnitedStates);
const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
const QLocale german(QLocale::German, QLocale::Germany);

// Local time, at noon: a shift of an hour or two leaves the calendar day, and so the expected date
// text, unchanged.
QDateTime localNoon(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0));
}

TEST(AccountText, AbbreviatedDateFollowsTheLocale)
{
    const QDateTime date = localNoon(2026, 1, 1);
    EXPECT_EQ(AccountText::abbreviatedDate(date, us), QStringLiteral("Jan 1, 2026"));
    EXPECT_EQ(AccountText::abbreviatedDate(date, uk), QStringLiteral("1 Jan 2026"));
    EXPECT_EQ(AccountText::abbreviatedDate(date, german), QStringLiteral("1. Jan. 2026"));
}

TEST(AccountText, MoneyGroupsDigitsTheLocaleWay)
{
    // The locale decides the grouping sign alone. The "Tk" stays behind the number in both
    // languages.
    EXPECT_EQ(AccountText::money(1500, us), QStringLiteral("1,500 Tk"));
    EXPECT_EQ(AccountText::money(1500, german), QStringLiteral("1.500 Tk"));
    EXPECT_EQ(AccountText::money(900, us), QStringLiteral("900 Tk"));
}

TEST(AccountText, TimeOfDayNamesTheWeekdayOnOtherDays)
{
    // The rule goes by calendar day and not by hours passed: Thursday 8:30 is only 23.5 hours
    // after this moment and still gets its weekday, while 15:05 on the same day does not.
    const QDateTime now(QDate(2026, 12, 16), QTime(9, 0)); // a Wednesday
    EXPECT_EQ(AccountText::timeOfDay(QDateTime(QDate(2026, 12, 16), QTime(15, 5)), now, us), QStringLiteral("3:05 PM"));
    EXPECT_EQ(AccountText::timeOfDay(QDateTime(QDate(2026, 12, 17), QTime(8, 30)), now, us),
              QStringLiteral("Thu 8:30 AM"));
}

TEST(BillingText, PaymentBadges)
{
    // A status outside the first three is shown as it came, with capitals at the start of words
    // only and a neutral colour: "on hold" becomes "On Hold" and "REFUNDED" becomes "Refunded".
    const QList<std::tuple<QString, QString, QString>> cases = {
        {"approved", "Paid", "green"},
        {"pending", "Checking", "orange"},
        {"rejected", "Not accepted", "red"},
        {"on hold", "On Hold", "secondary"},
        {"REFUNDED", "Refunded", "secondary"},
    };
    for (const auto &[status, text, color] : cases) {
        const auto [badge, tint] = BillingViewModel::paymentBadge(status);
        EXPECT_EQ(badge, text) << status.toStdString();
        EXPECT_EQ(tint, color) << status.toStdString();
    }
}

TEST(BillingText, PlanBadges)
{
    EXPECT_EQ(BillingViewModel::badgeFor(QStringLiteral("trial")), QStringLiteral("Trial"));
    EXPECT_EQ(BillingViewModel::badgeFor(QStringLiteral("business")), QStringLiteral("Team"));
    EXPECT_EQ(BillingViewModel::badgeFor(QStringLiteral("free")), QStringLiteral("Free"));
    // The normal paid state gets no badge.
    EXPECT_EQ(BillingViewModel::badgeFor(QStringLiteral("active")), QString());
}

// The billing texts use the default locale; these tests set it and put it back.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_previous); }

private:
    // Default-constructed before the constructor body runs, which makes it a copy of the default
    // locale in force at that moment. Giving it the new locale instead would leave nothing to put
    // back.
    QLocale m_previous;
};

TEST(BillingText, PriceLineShowsTheSavingOnlyAboveZero)
{
    // Needs a name: a temporary would be destroyed at the end of this statement and restore the
    // old locale before the checks run.
    const DefaultLocale locale(us);
    AccountBilling::Plan plan;
    plan.monthly = 400;
    plan.yearly = 4080;
    plan.yearlyDiscount = 15;
    EXPECT_EQ(BillingViewModel::priceLine(plan), QStringLiteral("400 Tk / month · 4,080 Tk / year · save 15%"));
    // The saving is taken from yearlyDiscount and not worked out from the prices. Twelve months at
    // 400 are 4,800, so 4,080 is indeed 15% less, yet with a discount of 0 the text disappears
    // although the prices are the same.
    plan.yearlyDiscount = 0;
    EXPECT_EQ(BillingViewModel::priceLine(plan), QStringLiteral("400 Tk / month · 4,080 Tk / year"));
}

TEST(BillingText, DescriptionByState)
{
    const DefaultLocale locale(us);
    // One record is changed step by step, so a check also sees what earlier steps set. The end
    // date is still there when the state becomes "active", for example, and reordering the steps
    // would change the expected texts.
    AccountBilling::Current current;
    current.state = QStringLiteral("trial");
    EXPECT_EQ(BillingViewModel::descriptionFor(current), QStringLiteral("Free trial"));
    current.ends = localNoon(2026, 1, 1);
    EXPECT_EQ(BillingViewModel::descriptionFor(current),
              QStringLiteral("Free trial until Jan 1, 2026. Choose a plan to keep writing after that."));
    current.state = QStringLiteral("active");
    EXPECT_EQ(BillingViewModel::descriptionFor(current),
              QStringLiteral("Until Jan 1, 2026. Renew early and the new days are added on top."));
    current.ends.reset();
    // An active plan without an end date has nothing to announce, so the text is empty.
    EXPECT_EQ(BillingViewModel::descriptionFor(current), QString());
    current.state = QStringLiteral("business");
    current.team = QStringLiteral("Acme");
    EXPECT_EQ(BillingViewModel::descriptionFor(current),
              QStringLiteral("Your team Acme pays for this seat. Your team owner manages billing."));
    current.state = QStringLiteral("expired");
    EXPECT_EQ(BillingViewModel::descriptionFor(current), QStringLiteral("Choose a plan below to write more."));
    // A message from the website takes the place of the built-in sentence for this state.
    current.message = QStringLiteral("Your plan has ended.");
    EXPECT_EQ(BillingViewModel::descriptionFor(current), QStringLiteral("Your plan has ended."));
}

TEST(SignInText, PlausibleAddresses)
{
    const QList<std::pair<QString, bool>> cases = {
        {"rina@example.com", true}, {" rina@example.com ", true}, {"rina@example", false},
        {"rina.example.com", false}, {"rina.akter@", true},        {"rina@", false},
        {"@", false},                {"a@b@c.d", true},             {"a@b.c@d", false},
    };
    for (const auto &[address, plausible] : cases)
        EXPECT_EQ(SignInViewModel::isPlausibleAddress(address), plausible) << address.toStdString();
}

TEST(SignInText, CodeFilterKeepsSixNumbers)
{
    EXPECT_EQ(SignInViewModel::filteredCode(QStringLiteral("123 456")), QStringLiteral("123456"));
    // Other characters are dropped before the text is cut to six. Cutting first would leave
    // "12-34-" and lose the last two digits.
    EXPECT_EQ(SignInViewModel::filteredCode(QStringLiteral("12-34-56")), QStringLiteral("123456"));
    EXPECT_EQ(SignInViewModel::filteredCode(QStringLiteral("12345678")), QStringLiteral("123456"));
    // A short code is returned as it is, without padding.
    EXPECT_EQ(SignInViewModel::filteredCode(QStringLiteral("abc12")), QStringLiteral("12"));
}

} // namespace
