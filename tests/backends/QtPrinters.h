#pragma once

#include "StreamEvent.h"

#include <QByteArray>
#include <QString>

#include <ostream>

// Readable values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const StreamEvent &event, std::ostream *out)
{
    static const char *const kinds[] = {"text", "done", "error", "lineTooLong"};
    *out << kinds[int(event.kind)] << '(' << event.text.toStdString() << ')';
}
