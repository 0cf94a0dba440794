#include "AccountText.h"


#include <QRegularExpression>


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

} // namespace AccountText
