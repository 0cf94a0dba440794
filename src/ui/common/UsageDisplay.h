#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// How a usage limit is described: the colour of its used share, the used
// percentage and the reset time in words. Shared by the ring in the panel's
// footer and the bar of the account pages.
namespace UsageDisplay {

enum class Level { normal, high, critical }; // accent, orange, red

// Critical from 0.95, high from 0.8, normal below.
Level level(double fraction);
// fraction × 100 rounded to a whole number, halves away from zero.
int usedPercent(double fraction);
// "h:mm AM" when `at` falls on the same calendar day as `now`, else
// "EEE h:mm AM" ("Tue 9:05 PM"), in local time and English.
QString timeOfDay(const QDateTime &at, const QDateTime &now);
// The ring's help: "<title>: starts with your next message", "<title>: used
// up, back at <time>" or "<title>: resets at <time>".
QString ringHelp(const QString &title, double fraction, const std::optional<QDateTime> &resetsAt,
                 const QDateTime &now);
// "42% used".
QString percentText(double fraction);
// "Not started", "Back at <time>" or "Resets <time>".
QString resetText(double fraction, const std::optional<QDateTime> &resetsAt, const QDateTime &now);
// Width of the used part of a bar `trackWidth` wide: at least 6 points when
// anything is used, 0 when nothing is.
double fillWidth(double trackWidth, double fraction);

} // namespace UsageDisplay
