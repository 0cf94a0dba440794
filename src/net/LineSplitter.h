#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>
#include <utility>

// Splits a byte stream that arrives in arbitrary pieces into lines. A line
// ends at LF, CRLF or CR (a CRLF split across two pieces counts once). Bytes
// of a line split across pieces, a multi-byte UTF-8 sequence included, are
// reassembled before the line is handed on. A line longer than the limit
// stops the splitter instead of growing without bound.
class LineSplitter
{
public:
    static constexpr qsizetype defaultMaxLineLength = 1024 * 1024;

    enum class Result {
        more,    // every complete line was handed on; send more bytes
        stopped, // the line handler asked to stop
        tooLong, // a line grew past the limit; nothing more is read
    };

    explicit LineSplitter(qsizetype maxLineLength = defaultMaxLineLength)
        : m_max(maxLineLength)
    {
    }

    // Hands every line that `bytes` completes to `onLine(QByteArrayView)`, which
    // returns false to stop reading. The view is valid during the call only.
    template<typename OnLine>
    Result push(QByteArrayView bytes, OnLine &&onLine);

    // The body ended: hands on the last line when it had no terminator.
    template<typename OnLine>
    Result finish(OnLine &&onLine);

private:
    static const char *lineEnd(const char *from, const char *end)
    {
        const auto size = size_t(end - from);
        const char *lf = static_cast<const char *>(std::memchr(from, '\n', size));
        const char *cr = static_cast<const char *>(std::memchr(from, '\r', lf ? size_t(lf - from) : size));
        return cr ? cr : lf;
    }

    qsizetype m_max;
    QByteArray m_partial;
    bool m_skipLineFeed = false;
};

template<typename OnLine>
LineSplitter::Result LineSplitter::push(QByteArrayView bytes, OnLine &&onLine)
{
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    if (m_skipLineFeed && p < end) {
        m_skipLineFeed = false;
        if (*p == '\n')
            ++p;
    }
    while (p < end) {
        const char *eol = lineEnd(p, end);
        const qsizetype length = (eol ? eol : end) - p;
        if (m_partial.size() + length > m_max)
            return Result::tooLong;
        if (!eol) {
            m_partial.append(p, length);
            break;
        }
        bool goOn;
        if (m_partial.isEmpty()) {
            goOn = onLine(QByteArrayView(p, length));
        } else {
            m_partial.append(p, length);
            goOn = onLine(QByteArrayView(m_partial));
            m_partial.resize(0);
        }
        p = eol + 1;
        if (*eol == '\r') {
            if (p < end) {
                if (*p == '\n')
                    ++p;
            } else {
                m_skipLineFeed = true;
            }
        }
        if (!goOn)
            return Result::stopped;
    }
    return Result::more;
}

template<typename OnLine>
LineSplitter::Result LineSplitter::finish(OnLine &&onLine)
{
    if (m_partial.isEmpty())
        return Result::more;
    const QByteArray last = std::exchange(m_partial, QByteArray());
    return onLine(QByteArrayView(last)) ? Result::more : Result::stopped;
}
