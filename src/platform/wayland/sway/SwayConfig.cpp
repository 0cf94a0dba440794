/*
 * Finds the key combinations that a sway configuration binds on release, spelled so that equal
 * combinations compare equal. `releaseBindings` does not follow include lines itself, so a caller
 * that wants those files counted passes the text through `withIncludes` first. Inside, the text is
 * cut into logical lines, blocks are flattened and variables replaced, and `normalisedCombination`
 * then makes the members of the set.
 */
#include "SwayConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <wordexp.h>

#include <algorithm>

namespace {

// Ends the recursion when files include each other. The starting text is depth 0, so eight nested
// levels are read; at depth 8 an include line stays in the text as it is.
constexpr int maxIncludeDepth = 8;

// The position in this list is the sort order of modifiers in a normalised combination.
const QStringList modifierOrder = {
    QStringLiteral("shift"), QStringLiteral("lock"), QStringLiteral("control"), QStringLiteral("mod1"),
    QStringLiteral("mod2"), QStringLiteral("mod3"), QStringLiteral("mod4"), QStringLiteral("mod5"),
};

// An empty result means the part is a key, not a modifier. Case does not matter: "Ctrl" gives
// "control", "Alt" gives "mod1" and "Mod4" gives "mod4", but "Control_L" gives nothing.
QString modifierName(const QString &part)
{
    const QString lower = part.toLower();
    if (lower == QLatin1String("ctrl"))
        return QStringLiteral("control");
    if (lower == QLatin1String("alt"))
        return QStringLiteral("mod1");
    return modifierOrder.contains(lower) ? lower : QString();
}

// Logical lines: comments dropped, continuation lines joined.
QStringList logicalLines(const QString &text)
{
    QStringList lines;
    QString current;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        QString line = raw.trimmed();
        if (current.isEmpty() && line.startsWith(QLatin1Char('#')))
            continue;
        if (line.endsWith(QLatin1Char('\\'))) {
            // A space takes the backslash's place so that words on both sides stay apart; doubled
            // spaces vanish when the line is later split into words.
            line.chop(1);
            current += line + QLatin1Char(' ');
            continue;
        }
        current += line;
        if (!current.trimmed().isEmpty())
            lines << current.trimmed();
        current.clear();
    }
    // A text whose very last line ends in a backslash leaves `current` filled after the loop.
    if (!current.trimmed().isEmpty())
        lines << current.trimmed();
    return lines;
}

// Lines with the prefix of their enclosing blocks: "bindsym --release {"
// followed by "Control_L exec x" reads "bindsym --release Control_L exec x".
QStringList flattenedLines(const QString &text)
{
    QStringList result;
    QStringList prefixes;
    for (const QString &line : logicalLines(text)) {
        if (line == QLatin1String("}")) {
            if (!prefixes.isEmpty())
                prefixes.removeLast();
            continue;
        }
        const QString prefix = prefixes.isEmpty() ? QString() : prefixes.last() + QLatin1Char(' ');
        if (line.endsWith(QLatin1Char('{'))) {
            // Each stack entry holds the full prefix including the outer blocks. Inside `mode
            // "resize" {` and `bindsym --release {`, the line "a exec x" becomes `mode "resize"
            // bindsym --release a exec x`. It starts with "mode", so `releaseBindings` passes over
            // it.
            prefixes << (prefix + line.chopped(1).trimmed()).trimmed();
            continue;
        }
        result << prefix + line;
    }
    return result;
}

QString replaceVariables(QString line, const QMap<QString, QString> &variables)
{
    // Longest names first, so $mod does not eat the start of $modifier.
    QStringList names = variables.keys();
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &name : std::as_const(names))
        line.replace(name, variables.value(name));
    return line;
}

QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList expandPattern(const QString &pattern, const QString &folder)
{
    QStringList paths;
    QString anchored = pattern;
    // Relative names (and their wildcards) start from the including file's folder.
    if (!pattern.startsWith(QLatin1Char('/')) && !pattern.startsWith(QLatin1Char('~'))
        && !pattern.startsWith(QLatin1Char('$'))) {
        QString quoted = folder;
        quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
        anchored = QLatin1Char('\'') + quoted + QLatin1String("'/") + pattern;
    }
    wordexp_t words{};
    // WRDE_NOCMD turns command substitution into an error and WRDE_UNDEF does so for undefined
    // variables; an error yields no paths. A wildcard without a match comes back as the pattern
    // itself, which the `isFile` check in `withIncludesAt` drops.
    if (::wordexp(anchored.toLocal8Bit().constData(), &words, WRDE_NOCMD | WRDE_UNDEF) != 0)
        return paths;
    for (size_t index = 0; index < words.we_wordc; ++index) {
        const QString path = QString::fromLocal8Bit(words.we_wordv[index]);
        paths << (QDir::isAbsolutePath(path) ? path : QDir(folder).filePath(path));
    }
    ::wordfree(&words);
    return paths;
}

QString withIncludesAt(const QString &text, const QString &folder, int depth)
{
    QStringList out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // This works on raw lines, before continuations are joined or sway's own variables
        // replaced. The include line gives way to the files' text and disappears even if no file
        // is found.
        if (depth < maxIncludeDepth && trimmed.startsWith(QLatin1String("include "))) {
            for (const QString &path : expandPattern(trimmed.mid(8).trimmed(), folder)) {
                // Each file is expanded with its own folder as the base, so its relative includes
                // start from there and not from the outer file.
                if (QFileInfo(path).isFile())
                    out << withIncludesAt(readFile(path), QFileInfo(path).absolutePath(), depth + 1);
            }
            continue;
        }
        out << line;
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

namespace SwayConfig {

// Modifiers come first in the order of `modifierOrder`, without duplicates, then the keys
// alphabetically in lower case: "Ctrl+Shift+A" and "Shift+Control+a" both give "shift+control+a".
QString normalisedCombination(const QString &combination, bool keyCodes)
{
    QStringList modifiers;
    QStringList keys;
    for (const QString &part : combination.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        const QString modifier = modifierName(part);
        if (!modifier.isEmpty()) {
            if (!modifiers.contains(modifier))
                modifiers << modifier;
            continue;
        }
        QString key = part.toLower();
        // The numbers are translated just for bindcode; under bindsym "37" stays "37".
        if (keyCodes && key == QLatin1String("37"))
            key = QStringLiteral("control_l");
        else if (keyCodes && key == QLatin1String("105"))
            key = QStringLiteral("control_r");
        keys << key;
    }
    std::sort(modifiers.begin(), modifiers.end(), [](const QString &a, const QString &b) {
        return modifierOrder.indexOf(a) < modifierOrder.indexOf(b);
    });
    keys.sort();
    return (modifiers + keys).join(QLatin1Char('+'));
}

QSet<QString> releaseBindings(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QSet<QString> bindings;
    QMap<QString, QString> variables;
    for (const QString &flat : flattenedLines(text)) {
        QStringList words = flat.split(space, Qt::SkipEmptyParts);
        // Variables take effect in reading order: a binding sees the values set above it, and a
        // repeated `set` replaces the value for the lines that follow.
        if (words.size() >= 3 && words.first() == QLatin1String("set") && words.at(1).startsWith(QLatin1Char('$'))) {
            variables.insert(words.at(1), words.mid(2).join(QLatin1Char(' ')));
            continue;
        }
        if (words.isEmpty() || (words.first() != QLatin1String("bindsym") && words.first() != QLatin1String("bindcode")))
            continue;
        // The line is split again after replacement because a value may hold several words, for
        // instance "--release Control_L". With $mod set to Mod4, "bindsym --release $mod+d exec x"
        // adds "mod4+d".
        words = replaceVariables(flat, variables).split(space, Qt::SkipEmptyParts);
        const bool keyCodes = words.first() == QLatin1String("bindcode");
        bool release = false;
        QString combination;
        for (qsizetype index = 1; index < words.size(); ++index) {
            // Options are read up to the first word without "--", which is the combination. A
            // "--release" further on belongs to the command and does not count.
            if (words.at(index).startsWith(QLatin1String("--"))) {
                release = release || words.at(index) == QLatin1String("--release");
                continue;
            }
            combination = words.at(index);
            break;
        }
        if (release && !combination.isEmpty())
            bindings.insert(normalisedCombination(combination, keyCodes));
    }
    return bindings;
}

// `folder` is where relative includes in `text` itself start from.
QString withIncludes(const QString &text, const QString &folder)
{
    return withIncludesAt(text, folder, 0);
}

} // namespace SwayConfig
