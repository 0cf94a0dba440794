/*
 * Treats the text as a list of lines that keep their own line breaks, so lines that are not
 * touched are joined back as they were. Each function finds the group's header first; looking up
 * and removing an entry then stop at the next header. No file is read or written here: the caller
 * passes the text in and gets the result back.
 */
#include "KWinConfigText.h"

#include <QList>

namespace {

// The file's lines with their line breaks, so that joining them gives the file back.
QList<QByteArray> linesOf(const QByteArray &text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf('\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        lines << text.mid(start, next - start);
        start = next;
    }
    return lines;
}

bool isHeader(const QByteArray &line)
{
    return line.trimmed().startsWith('[');
}

// Compares the whole trimmed line, so group A does not match the header [A][B], which counts as a
// group of its own.
bool isHeaderOf(const QByteArray &line, const QString &group)
{
    return line.trimmed() == QByteArray('[' + group.toUtf8() + ']');
}

struct Entry
{
    QString key;
    QString value;
};

std::optional<Entry> entryOf(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    const qsizetype equals = trimmed.indexOf('=');
    // Only the first "=" splits the line, so "a=b=c" has the value "b=c". A line without one, or
    // with nothing before it, is no entry.
    if (trimmed.isEmpty() || trimmed.startsWith('#') || equals <= 0)
        return std::nullopt;
    QByteArray key = trimmed.left(equals).trimmed();
    // Flags such as "[$e]" or "[$i]" follow the key.
    if (const qsizetype flags = key.indexOf("[$"); flags > 0)
        key = key.left(flags).trimmed();
    return Entry{QString::fromUtf8(key), QString::fromUtf8(trimmed.mid(equals + 1).trimmed())};
}

// The index of the group's header line; -1 when it is missing.
qsizetype headerIndex(const QList<QByteArray> &lines, const QString &group)
{
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (isHeaderOf(lines.at(index), group))
            return index;
    }
    return -1;
}

} // namespace

namespace KWinConfigText {

std::optional<QString> entry(const QByteArray &text, const QString &group, const QString &key)
{
    const QList<QByteArray> lines = linesOf(text);
    // A missing group gives -1 + 1 = 0, which fails "index > 0" and skips the loop; a header on
    // the first line gives 1.
    for (qsizetype index = headerIndex(lines, group) + 1; index > 0 && index < lines.size(); ++index) {
        if (isHeader(lines.at(index)))
            break;
        if (const auto found = entryOf(lines.at(index)); found && found->key == key)
            return found->value;
    }
    return std::nullopt;
}

QByteArray withEntry(const QByteArray &text, const QString &group, const QString &key, const QString &value)
{
    const QByteArray line = (key + QLatin1Char('=') + value).toUtf8() + '\n';
    QList<QByteArray> lines = linesOf(text);
    const qsizetype header = headerIndex(lines, group);
    if (header >= 0) {
        // A header that ends the text without a line break needs one, or the entry would land on
        // the header's own line.
        if (!lines[header].endsWith('\n'))
            lines[header].append('\n');
        lines.insert(header + 1, line);
        return lines.join();
    }
    QByteArray result = text;
    // The text "a=1" gets its missing line break and then a blank line before the new header; an
    // empty text starts with the header right away.
    if (!result.isEmpty()) {
        if (!result.endsWith('\n'))
            result.append('\n');
        result.append('\n');
    }
    return result + '[' + group.toUtf8() + "]\n" + line;
}

QByteArray withoutEntry(const QByteArray &text, const QString &group, const QString &key, const QString &value,
                        bool dropEmptyGroup)
{
    QList<QByteArray> lines = linesOf(text);
    const qsizetype header = headerIndex(lines, group);
    if (header < 0)
        return text;
    qsizetype end = header + 1;
    while (end < lines.size() && !isHeader(lines.at(end)))
        ++end;
    for (qsizetype index = header + 1; index < end; ++index) {
        const auto found = entryOf(lines.at(index));
        // The value has to match too, so an entry that was given another value in the meantime
        // stays.
        if (!found || found->key != key || found->value != value)
            continue;
        lines.removeAt(index);
        // The group is one line shorter now; without this the check below would run into the next
        // group's header.
        --end;
        // Only blank lines count as empty, so a comment left in the group keeps its header.
        bool empty = true;
        for (qsizetype rest = header + 1; rest < end; ++rest)
            empty = empty && lines.at(rest).trimmed().isEmpty();
        if (dropEmptyGroup && empty) {
            // The header, the group's blank lines, and the blank line that set it apart.
            lines.remove(header, end - header);
            if (header > 0 && lines.at(header - 1).trimmed().isEmpty())
                lines.removeAt(header - 1);
        }
        return lines.join();
    }
    return text;
}

} // namespace KWinConfigText
