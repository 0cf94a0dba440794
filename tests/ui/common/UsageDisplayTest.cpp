/*
 * Checks the texts, levels and bar widths that describe how much of a usage limit is spent. One
 * table runs fractions through the level, percentage and fill functions; the other runs reset
 * times through the long help text and the short label. The current time is passed in as a fixed
 * value, so results do not depend on the clock.
 */
#include "UsageDisplay.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using UsageDisplay::Level;

// One used share with its expected level, rounded percentage and the filled part of a bar 200
// wide.
struct FractionCase
{
    double fraction;
    Level level;
    int percent;
    double fillOf200;
};

class UsageFractionTest : public ::testing::TestWithParam<FractionCase>
{
};

TEST_P(UsageFractionTest, DescribesTheUsedShare)
{
    const FractionCase &c = GetParam();
    EXPECT_EQ(UsageDisplay::level(c.fraction), c.level);
    EXPECT_EQ(UsageDisplay::usedPercent(c.fraction), c.percent);
    EXPECT_EQ(UsageDisplay::percentText(c.fraction), QString::number(c.percent) + QStringLiteral("% used"));
    // Allows for rounding in the last digits, as 0.949 has no exact binary form.
    EXPECT_DOUBLE_EQ(UsageDisplay::fillWidth(200, c.fraction), c.fillOf200);
}

// A level starts at its threshold: 0.8 is high, 0.95 critical. The level follows the fraction, not
// the rounded percentage, so 0.949 shows 95% and is still high. Fill is 200 times the fraction
// with a minimum of 6, except that 0 stays empty: 0.004 would give 0.8 and becomes 6.
INSTANTIATE_TEST_SUITE_P(Fractions, UsageFractionTest,
                         ::testing::Values(FractionCase{0, Level::normal, 0, 0},
                                           // A small use stays visible as a 6-point sliver.
                                           FractionCase{0.004, Level::normal, 0, 6},
                                           // Halves round away from zero.
                                           FractionCase{0.005, Level::normal, 1, 6},
                                           FractionCase{0.125, Level::normal, 13, 25},
                                           FractionCase{0.79, Level::normal, 79, 158},
                                           FractionCase{0.8, Level::high, 80, 160},
                                           FractionCase{0.949, Level::high, 95, 189.8},
                                           FractionCase{0.95, Level::critical, 95, 190},
                                           FractionCase{1, Level::critical, 100, 200}));

struct TimeCase
{
    const char *name;
    double fraction;
    std::optional<QDateTime> resetsAt;
    const char *ringHelp;
    const char *resetText;
};

// "Now" is Tuesday 14 April 2026, 10:00 local time.
const QDateTime now(QDate(2026, 4, 14), QTime(10, 0));

class UsageTimeTest : public ::testing::TestWithParam<TimeCase>
{
};

TEST_P(UsageTimeTest, DescribesTheReset)
{
    const TimeCase &c = GetParam();
    EXPECT_EQ(UsageDisplay::ringHelp(QStringLiteral("5-hour limit"), c.fraction, c.resetsAt, now),
              QString::fromUtf8(c.ringHelp));
    EXPECT_EQ(UsageDisplay::resetText(c.fraction, c.resetsAt, now), QString::fromUtf8(c.resetText));
}

// The weekday appears only for another day. A time earlier today, 9:30 against a "now" of 10:00,
// is still given as a plain time. A fraction of 1 changes the wording to "back at".
INSTANTIATE_TEST_SUITE_P(
    Resets, UsageTimeTest,
    ::testing::Values(
        TimeCase{"Today", 0.4, QDateTime(QDate(2026, 4, 14), QTime(15, 5)), "5-hour limit: resets at 3:05 PM",
                 "Resets 3:05 PM"},
        TimeCase{"TodayMorning", 0.4, QDateTime(QDate(2026, 4, 14), QTime(9, 30)),
                 "5-hour limit: resets at 9:30 AM", "Resets 9:30 AM"},
        TimeCase{"AnotherDay", 0.4, QDateTime(QDate(2026, 4, 16), QTime(0, 45)),
                 "5-hour limit: resets at Thu 12:45 AM", "Resets Thu 12:45 AM"},
        TimeCase{"UsedUp", 1, QDateTime(QDate(2026, 4, 14), QTime(12, 0)), "5-hour limit: used up, back at 12:00 PM",
                 "Back at 12:00 PM"},
        // Without a reset time the fraction does not matter.
        TimeCase{"NotStarted", 0, std::nullopt, "5-hour limit: starts with your next message", "Not started"},
        TimeCase{"NotStartedButUsed", 1, std::nullopt, "5-hour limit: starts with your next message",
                 "Not started"}),
    [](const ::testing::TestParamInfo<TimeCase> &info) { return std::string(info.param.name); });

} // namespace
