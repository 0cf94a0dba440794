#pragma once

#include <QByteArrayView>

// Decides, without building a document, whether a text is a JSON object the
// way QJsonDocument::fromJson reads one: the same leniencies (a leading UTF-8
// byte order mark, unescaped control characters, any escaped byte standing for
// itself, lone \u surrogates, numbers such as ".5" or "1.") and the same
// refusals (malformed UTF-8, bad \u escapes, numbers a double cannot hold,
// trailing bytes, more than 1024 levels of nesting).
class JsonValidator
{
public:
    // Whether `text` is exactly one JSON object, give or take surrounding whitespace.
    static bool isObject(QByteArrayView text);

    // The first byte at or after `p`, and before `end`, that is a quote, a
    // backslash or not ASCII; `end` when there is none.
    static const char *plainRunEnd(const char *p, const char *end);

private:
    JsonValidator(const char *begin, const char *end)
        : m_p(begin)
        , m_end(end)
    {
    }

    void skipSpace();
    bool value(int depth);
    enum class Separator { comma, closed, broken };
    Separator separator(char closer);
    bool object(int depth);
    bool array(int depth);
    bool string();
    bool utf8Sequence();
    bool literal(const char *rest, qsizetype length);
    bool number();

    const char *m_p;
    const char *const m_end;
};
