#pragma once

#include "QtPrinters.h"
#include "StreamEvent.h"

#include <ostream>

// Stream events printed readably in test failure messages.
inline void PrintTo(const StreamEvent &event, std::ostream *out)
{
    static const char *const kinds[] = {"text", "done", "error", "lineTooLong"};
    *out << kinds[int(event.kind)] << '(' << event.text.toStdString() << ')';
}
