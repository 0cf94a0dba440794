#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// How the account views write dates and money, in the user's locale.
namespace AccountText {

// The product website, used when no account service address is set.
inline const QString productWebsite = QStringLiteral("https://varnelo.app");
inline const QString productGuide = QStringLiteral("https://varnelo.app/guide");

// The date alone in the locale's abbreviated style ("Dec 16, 2026",
// "16 Dec 2026"), in local time.
QString abbreviatedDate(const QDateTime &date, const QLocale &locale = QLocale());
// A whole amount with the locale's grouping, followed by " Tk".
QString money(qint64 amount, const QLocale &locale = QLocale());
// "h:mm AM" on the same calendar day as `now`, otherwise "Wed h:mm AM".
QString timeOfDay(const QDateTime &date, const QDateTime &now, const QLocale &locale = QLocale());

} // namespace AccountText
