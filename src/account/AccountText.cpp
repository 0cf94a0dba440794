#include "AccountText.h"

#include "AccountLimit.h"

#include <QRegularExpression>

#include <cmath>

namespace AccountText {

QString abbreviatedDate(const QDateTime &date, const QLocale &locale)
{
    // The locale's long pattern without the weekday and with the short month
    // name: "dddd, MMMM d, yyyy" becomes "MMM d, yyyy".
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("dddd[,.]?\\s*"));
    pattern.remove(weekday);
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date.toLocalTime().date(), pattern.trimmed());
}

QString money(qint64 amount, const QLocale &locale)
{
    QString number = locale.toString(qlonglong(amount));
    if (number.isEmpty())
        number = QString::number(amount);
    return number + QStringLiteral(" Tk");
}

QString timeOfDay(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    const QDateTime local = date.toLocalTime();
    const bool today = local.date() == now.toLocalTime().date();
    return locale.toString(local, today ? QStringLiteral("h:mm AP") : QStringLiteral("ddd h:mm AP"));
}

QVariantMap usageBar(const QString &title, const AccountLimit &limit, const QDateTime &now, const QLocale &locale)
{
    const double fraction = limit.fraction;
    QString reset;
    if (!limit.resetsAt)
        reset = QStringLiteral("Not started");
    else
        reset = (fraction >= 1 ? QStringLiteral("Back at ") : QStringLiteral("Resets "))
                + timeOfDay(*limit.resetsAt, now, locale);
    const QString level = fraction >= 0.95 ? QStringLiteral("red")
                          : fraction >= 0.8 ? QStringLiteral("orange")
                                            : QStringLiteral("accent");
    return {
        {QStringLiteral("title"), title},
        {QStringLiteral("percent"), QString::number(qint64(std::round(fraction * 100))) + QStringLiteral("% used")},
        {QStringLiteral("reset"), reset},
        {QStringLiteral("fraction"), fraction},
        {QStringLiteral("level"), level},
    };
}

} // namespace AccountText
