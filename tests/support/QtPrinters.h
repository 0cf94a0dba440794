/*
 * GoogleTest picks these overloads by argument type when it prints a failed comparison; the quotes
 * and angle brackets keep an empty value visible.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <ostream>

// Qt values printed readably in test failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QUrl &url, std::ostream *out)
{
    *out << '<' << url.toString().toStdString() << '>';
}
