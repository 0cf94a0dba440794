#include "JsonValidator.h"

#include <QByteArray>

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr int maxDepth = 1024; // QJsonDocument refuses deeper nesting

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

} // namespace

const char *JsonValidator::plainRunEnd(const char *p, const char *end)
{
    // Eight bytes at a time: flag the bytes that are a quote, a backslash or
    // have their high bit set; the lowest flag marks the first such byte.
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const auto zeroBytes = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    if constexpr (std::endian::native == std::endian::little) {
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t flags = zeroBytes(word ^ (ones * '"')) | zeroBytes(word ^ (ones * '\\')) | (word & highs);
            if (flags != 0)
                return p + (std::countr_zero(flags) >> 3);
            p += 8;
        }
    }
    while (p < end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    return p;
}

bool JsonValidator::isObject(QByteArrayView text)
{
    const char *begin = text.data();
    const char *const end = begin + text.size();
    if (text.startsWith("\xEF\xBB\xBF"))
        begin += 3;
    JsonValidator validator(begin, end);
    validator.skipSpace();
    if (validator.m_p == end || *validator.m_p != '{')
        return false;
    ++validator.m_p;
    if (!validator.object(1))
        return false;
    validator.skipSpace();
    return validator.m_p == end;
}

inline void JsonValidator::skipSpace()
{
    if (m_p < m_end && static_cast<unsigned char>(*m_p) > ' ')
        return; // the usual case in compact JSON
    while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
        ++m_p;
}

// Reads the value at m_p (after whitespace); m_p < m_end.
bool JsonValidator::value(int depth)
{
    switch (*m_p++) {
    case '{':
        return object(depth + 1);
    case '[':
        return array(depth + 1);
    case '"':
        return string();
    case 't':
        return literal("rue", 3);
    case 'f':
        return literal("alse", 4);
    case 'n':
        return literal("ull", 3);
    default:
        --m_p;
        return number();
    }
}

// After a member or element: the container goes on (a comma, and the space
// after it is skipped), ends with `closer`, or is broken.
JsonValidator::Separator JsonValidator::separator(char closer)
{
    skipSpace();
    if (m_p == m_end)
        return Separator::broken;
    const char next = *m_p++;
    if (next == closer)
        return Separator::closed;
    if (next != ',')
        return Separator::broken;
    skipSpace();
    return Separator::comma;
}

// After '{'.
bool JsonValidator::object(int depth)
{
    if (depth > maxDepth)
        return false;
    skipSpace();
    if (m_p < m_end && *m_p == '}') {
        ++m_p;
        return true;
    }
    for (;;) {
        if (m_p == m_end || *m_p != '"')
            return false;
        ++m_p;
        if (!string())
            return false;
        skipSpace();
        if (m_p == m_end || *m_p != ':')
            return false;
        ++m_p;
        skipSpace();
        if (m_p == m_end || !value(depth))
            return false;
        const Separator next = separator('}');
        if (next != Separator::comma)
            return next == Separator::closed;
    }
}

// After '['.
bool JsonValidator::array(int depth)
{
    if (depth > maxDepth)
        return false;
    skipSpace();
    if (m_p < m_end && *m_p == ']') {
        ++m_p;
        return true;
    }
    for (;;) {
        if (m_p == m_end || !value(depth))
            return false;
        const Separator next = separator(']');
        if (next != Separator::comma)
            return next == Separator::closed;
    }
}

// After the opening quote; leaves m_p after the closing one.
bool JsonValidator::string()
{
    for (;;) {
        m_p = plainRunEnd(m_p, m_end);
        if (m_p == m_end)
            return false;
        const char c = *m_p;
        if (c == '"') {
            ++m_p;
            return true;
        }
        if (c == '\\') {
            if (m_end - m_p < 2)
                return false;
            const char escaped = m_p[1];
            m_p += 2;
            if (escaped == 'u') {
                if (m_end - m_p < 4)
                    return false;
                for (int i = 0; i < 4; ++i) {
                    if (!isHexDigit(m_p[i]))
                        return false;
                }
                m_p += 4;
            }
            // Any other escaped byte stands for itself, as QJsonDocument has it.
            continue;
        }
        if (!utf8Sequence())
            return false;
    }
}

// A well-formed UTF-8 sequence of two to four bytes at m_p: no overlong
// forms, no surrogates, nothing past U+10FFFF.
bool JsonValidator::utf8Sequence()
{
    const auto *p = reinterpret_cast<const unsigned char *>(m_p);
    const auto *end = reinterpret_cast<const unsigned char *>(m_end);
    const unsigned char lead = *p;
    int length;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return false;
    }
    if (end - p < length || p[1] < low || p[1] > high)
        return false;
    for (int i = 2; i < length; ++i) {
        if (!isContinuation(p[i]))
            return false;
    }
    m_p += length;
    return true;
}

// After the literal's first letter: the rest must follow.
bool JsonValidator::literal(const char *rest, qsizetype length)
{
    if (m_end - m_p < length || std::memcmp(m_p, rest, size_t(length)) != 0)
        return false;
    m_p += length;
    return true;
}

// Scans a number the way QJsonDocument does, then accepts it when a double
// can hold it. Common short numbers are accepted without converting.
bool JsonValidator::number()
{
    const char *const start = m_p;
    if (m_p < m_end && *m_p == '-')
        ++m_p;
    const char *const integer = m_p;
    if (m_p < m_end && *m_p == '0') {
        ++m_p;
    } else {
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    const qsizetype integerDigits = m_p - integer;
    qsizetype fractionDigits = -1; // no decimal point
    if (m_p < m_end && *m_p == '.') {
        const char *const fraction = ++m_p;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
        fractionDigits = m_p - fraction;
    }
    bool exponent = false;
    if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
        exponent = true;
        ++m_p;
        if (m_p < m_end && (*m_p == '-' || *m_p == '+'))
            ++m_p;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    if (m_p >= m_end)
        return false;
    if (!exponent && integerDigits >= 1 && integerDigits <= 17 && fractionDigits != 0 && fractionDigits <= 17)
        return true;
    bool ok = false;
    QByteArray::fromRawData(start, m_p - start).toDouble(&ok);
    return ok;
}
