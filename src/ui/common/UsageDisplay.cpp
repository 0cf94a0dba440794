/*
 * Turns a used share, where 1 means the limit is reached, and an optional reset time into words, a
 * level and a bar width. The functions keep no state, and the caller passes in the current time.
 */
#include "UsageDisplay.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace UsageDisplay {

Level level(double fraction)
{
    if (fraction >= 0.95)
        return Level::critical;
    if (fraction >= 0.8)
        return Level::high;
    return Level::normal;
}

int usedPercent(double fraction)
{
    // The share is not capped here: 0.426 gives 43 and 1.04 gives 104.
    return int(std::round(fraction * 100));
}

QString timeOfDay(const QDateTime &at, const QDateTime &now)
{
    const QDateTime local = at.toLocalTime();
    // Both times are converted to local time first, so the day changes at the user's midnight, not
    // at UTC's.
    const bool today = local.date() == now.toLocalTime().date();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(local, today ? QStringLiteral("h:mm AP") : QStringLiteral("ddd h:mm AP"));
}

QString ringHelp(const QString &title, double fraction, const std::optional<QDateTime> &resetsAt,
                 const QDateTime &now)
{
    if (!resetsAt)
        return title + QStringLiteral(": starts with your next message");
    if (fraction >= 1)
        return title + QStringLiteral(": used up, back at ") + timeOfDay(*resetsAt, now);
    return title + QStringLiteral(": resets at ") + timeOfDay(*resetsAt, now);
}

QString percentText(double fraction)
{
    return QString::number(usedPercent(fraction)) + QStringLiteral("% used");
}

QString resetText(double fraction, const std::optional<QDateTime> &resetsAt, const QDateTime &now)
{
    if (!resetsAt)
        return QStringLiteral("Not started");
    return (fraction >= 1 ? QStringLiteral("Back at ") : QStringLiteral("Resets ")) + timeOfDay(*resetsAt, now);
}

double fillWidth(double trackWidth, double fraction)
{
    if (fraction <= 0)
        return 0;
    // On a bar 200 wide, a share of 0.01 would give 2 and is raised to 6, while 0.5 gives 100.
    return std::max(trackWidth * fraction, 6.0);
}

} // namespace UsageDisplay
