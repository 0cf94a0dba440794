#pragma once

#include <QString>

// What a streamed reply says, line by line, once parsed.
struct StreamEvent
{
    enum class Kind {
        text,        // a piece of the answer (possibly empty)
        done,        // the reply is complete; nothing after it is read
        error,       // the server reported a failure; `text` is its message
        lineTooLong, // a line exceeded the reader's limit
    };

    Kind kind;
    QString text;

    friend bool operator==(const StreamEvent &, const StreamEvent &) = default;
};
