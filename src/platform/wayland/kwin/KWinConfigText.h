#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading and changing one entry of a KDE configuration file (kwinrc) as
// text, so that everything else in the file stays byte for byte as it was:
// KConfig itself would rewrite the whole file in its own order and spacing.
// Groups are "[Name]" lines, entries "key=value" lines; keys compare without
// their "[$...]" flags, values without surrounding blanks.
namespace KWinConfigText {

// The value of `key` in `group`; absent when the group or the key is missing.
std::optional<QString> entry(const QByteArray &text, const QString &group, const QString &key);

// `text` with the line "key=value" added as the group's first entry, the
// group added at the end (after a blank line) when it is missing. The key
// must not be in the group yet.
QByteArray withEntry(const QByteArray &text, const QString &group, const QString &key, const QString &value);

// `text` without the line of `key` in `group` whose value is `value`; when
// `dropEmptyGroup` and the group holds nothing else afterwards, its header
// goes too, with the blank line before it. Unchanged when there is no such line.
QByteArray withoutEntry(const QByteArray &text, const QString &group, const QString &key, const QString &value,
                        bool dropEmptyGroup);

} // namespace KWinConfigText
