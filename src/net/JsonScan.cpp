/*
 * Finds single values in JSON text by moving a pointer over the bytes, without building a tree.
 * JsonScan::object has JsonValidator check the whole text first, and the other lookups rely on
 * that check, so a scan must start there. member and first return further scans that point into
 * the same buffer, stepping over unwanted values with afterValue and afterString. Only toString,
 * and the comparison of a key holding escapes, decode characters.
 */
#include "JsonScan.h"

#include "JsonValidator.h"

#include <cstring>

// Everything below walks text the validator accepted, so it needs no checks
// beyond finding its way.

namespace {

// Has no end check: callers start inside an object or array, whose closing bracket stops the loop
// at the latest.
const char *skipSpace(const char *p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    return p;
}

// From just after an opening quote to just after the closing one; says
// whether the string holds escapes.
const char *afterString(const char *p, const char *end, bool *escaped = nullptr)
{
    for (;;) {
        p = JsonValidator::plainRunEnd(p, end);
        if (*p == '"')
            return p + 1;
        if (*p == '\\') {
            if (escaped)
                *escaped = true;
            p += 2;
        } else {
            // A non-ASCII byte. Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so
            // single steps can't mistake one for a quote.
            ++p;
        }
    }
}

const char *afterValue(const char *p, const char *end)
{
    if (*p == '"')
        return afterString(p + 1, end);
    if (*p == '{' || *p == '[') {
        // One counter serves both bracket kinds because validated text pairs them correctly.
        // Strings are skipped whole, so a bracket inside one doesn't count.
        int depth = 0;
        do {
            const char c = *p++;
            if (c == '"')
                p = afterString(p, end);
            else if (c == '{' || c == '[')
                ++depth;
            else if (c == '}' || c == ']')
                --depth;
        } while (depth > 0);
        return p;
    }
    // A number or literal has no closing mark, so it runs to the next separator, bracket or
    // whitespace.
    while (p < end && *p != ',' && *p != '}' && *p != ']' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

int hexValue(char c)
{
    if (c <= '9')
        return c - '0';
    // Setting bit 0x20 lowers the case: 'F' becomes 'f', giving 15.
    return (c | 0x20) - 'a' + 10;
}

// Decodes the inside of a string (between its quotes) that holds escapes.
QString decodeEscaped(const char *p, const char *end)
{
    // One unit per input byte is always enough: an escape shrinks, and four UTF-8 bytes become two
    // units. The surplus is cut off at the end.
    QString out(end - p, Qt::Uninitialized);
    char16_t *unit = reinterpret_cast<char16_t *>(out.data());
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\\') {
            const auto escaped = static_cast<unsigned char>(p[1]);
            p += 2;
            switch (escaped) {
            case 'b': *unit++ = u'\b'; break;
            case 'f': *unit++ = u'\f'; break;
            case 'n': *unit++ = u'\n'; break;
            case 'r': *unit++ = u'\r'; break;
            case 't': *unit++ = u'\t'; break;
            case 'u':
                *unit++ = char16_t((hexValue(p[0]) << 12) | (hexValue(p[1]) << 8) | (hexValue(p[2]) << 4) | hexValue(p[3]));
                p += 4;
                break;
            default: *unit++ = escaped; break; // an escaped byte stands for itself
            }
        } else if (c < 0x80) {
            *unit++ = c;
            ++p;
        } else {
            const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            // The mask keeps the lead byte's payload bits: for E2 82 AC it leaves 2, and the loop
            // builds 0x20AC.
            char32_t code = c & (0x7F >> length);
            for (int i = 1; i < length; ++i)
                code = (code << 6) | (static_cast<unsigned char>(p[i]) & 0x3F);
            p += length;
            // Above U+FFFF a surrogate pair is needed: U+1F600 becomes D83D DE00.
            if (code >= 0x10000) {
                *unit++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
                *unit++ = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                *unit++ = char16_t(code);
            }
        }
    }
    out.truncate(unit - reinterpret_cast<const char16_t *>(out.constData()));
    return out;
}

bool keyIs(const char *p, const char *end, bool escaped, QLatin1String key)
{
    // Without escapes the raw bytes are compared, which fits ASCII keys.
    if (!escaped)
        return end - p == key.size() && std::memcmp(p, key.data(), size_t(key.size())) == 0;
    return decodeEscaped(p, end) == key;
}

} // namespace

JsonScan JsonScan::object(QByteArrayView text)
{
    if (!JsonValidator::isObject(text))
        return {};
    const char *const end = text.data() + text.size();
    const char *p = text.data();
    while (*p != '{')
        ++p; // past a byte order mark and whitespace
    return {p, end};
}

JsonScan JsonScan::member(QLatin1String key) const
{
    if (!isObject())
        return {};
    JsonScan found;
    const char *p = skipSpace(m_value + 1);
    while (*p == '"') {
        const char *const name = p + 1;
        bool escaped = false;
        p = afterString(name, m_end, &escaped);
        const bool wanted = keyIs(name, p - 1, escaped, key);
        p = skipSpace(skipSpace(p) + 1); // past the colon
        // The loop goes on after a match so that a later duplicate replaces it.
        if (wanted)
            found = JsonScan(p, m_end);
        p = skipSpace(afterValue(p, m_end));
        if (*p != ',')
            break;
        p = skipSpace(p + 1);
    }
    return found;
}

JsonScan JsonScan::first() const
{
    if (!is('['))
        return {};
    const char *const p = skipSpace(m_value + 1);
    if (*p == ']')
        return {};
    return {p, m_end};
}

QString JsonScan::toString() const
{
    if (!isString())
        return {};
    const char *const inside = m_value + 1;
    bool escaped = false;
    // afterString ends past the closing quote, so one is taken off.
    const char *const end = afterString(inside, m_end, &escaped) - 1;
    return escaped ? decodeEscaped(inside, end) : QString::fromUtf8(inside, end - inside);
}
