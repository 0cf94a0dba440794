/*
 * Finds or creates the GNOME custom shortcut that runs Varnelo's toggle. A shortcut is a path in
 * one list setting plus an entry of three strings under that path, so each lookup reads the list
 * and then the entries. ensure() first relies on find(), and only when that finds nothing does it
 * pick a free key combination and a free path, write the entry and add the path to the list.
 * commandFor() and isToggleCommand() belong together: what the first writes, the second must
 * recognise for a program named varnelo, or each call of ensure() would add another shortcut.
 */
#include "ToggleShortcut.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace ToggleShortcut {

namespace {

// The path stays empty here; only the entry schema is relocatable and needs one.
const GnomeSettings::Key listKey{mediaKeysSchema, QStringLiteral("custom-keybindings"), {}};

GnomeSettings::Key entryKey(const QString &path, const char *name)
{
    return {entrySchema, QLatin1String(name), path};
}

struct Entry
{
    QString name, command, binding;
    bool isEmpty() const { return name.isEmpty() && command.isEmpty() && binding.isEmpty(); }
};

// Gives the whole entry or the first error, never a partly filled entry.
GnomeSettings::Result<Entry> readEntry(const GnomeSettings &settings, const QString &path)
{
    Entry entry;
    for (auto [field, name] : {std::pair{&entry.name, "name"}, std::pair{&entry.command, "command"},
                               std::pair{&entry.binding, "binding"}}) {
        const auto value = settings.string(entryKey(path, name));
        if (const auto *error = std::get_if<GnomeSettingsError>(&value))
            return *error;
        *field = std::get<QString>(value);
    }
    return entry;
}

} // namespace

const QStringList &candidateBindings()
{
    static const QStringList bindings = {QStringLiteral("<Control><Alt>w"), QStringLiteral("<Super><Alt>w"),
                                         QStringLiteral("<Control><Super>w")};
    return bindings;
}

// Takes modifiers off the front one by one: "<Control><Alt>w" gives Ctrl, then Alt, and leaves
// "w", which becomes "W". A key name longer than one letter, such as "Return", stays as it is.
QString readable(const QString &binding)
{
    static const QRegularExpression modifier(QStringLiteral("<([^>]+)>"));
    QStringList parts;
    QString rest = binding;
    auto match = modifier.match(rest);
    while (match.hasMatch() && match.capturedStart() == 0) {
        const QString name = match.captured(1);
        parts << (name == QLatin1String("Control") || name == QLatin1String("Primary") ? QStringLiteral("Ctrl") : name);
        rest = rest.mid(match.capturedLength());
        match = modifier.match(rest);
    }
    parts << (rest.size() == 1 ? rest.toUpper() : rest);
    return parts.join(QLatin1Char('+'));
}

QString commandFor(const QString &program)
{
    // GNOME splits the command as a shell would, without running a shell.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    // A program path of plain characters stays bare. Any other is put in single quotes, so
    // "/opt/my apps/varnelo" becomes "'/opt/my apps/varnelo' toggle"; a quote inside closes the
    // quoting, adds an escaped quote and opens it again.
    QString quoted = program;
    if (!plain.match(program).hasMatch())
        quoted = QLatin1Char('\'') + QString(program).replace(QLatin1String("'"), QLatin1String("'\\''"))
                 + QLatin1Char('\'');
    return quoted + QStringLiteral(" toggle");
}

bool isToggleCommand(const QString &command)
{
    const QString trimmed = command.trimmed();
    if (!trimmed.endsWith(QLatin1String(" toggle")))
        return false;
    QString program = trimmed.chopped(int(qstrlen(" toggle"))).trimmed();
    // Only the outer quotes are removed. Escaped quotes in the folder part may stay, since just
    // the file name after the last slash is compared.
    if (program.size() >= 2 && program.startsWith(QLatin1Char('\'')) && program.endsWith(QLatin1Char('\'')))
        program = program.mid(1, program.size() - 2);
    return QFileInfo(program).fileName() == QLatin1String("varnelo");
}

// The first match in list order wins. An empty optional means that every entry was read and none
// matched; an unreadable entry met before a match is an error instead, so that ensure() does not
// take it for "none" and add a second shortcut.
GnomeSettings::Result<std::optional<Shortcut>> find(const GnomeSettings &settings)
{
    const auto listed = settings.strings(listKey);
    if (const auto *error = std::get_if<GnomeSettingsError>(&listed))
        return *error;
    for (const QString &path : std::get<QStringList>(listed)) {
        const auto entry = readEntry(settings, path);
        if (const auto *error = std::get_if<GnomeSettingsError>(&entry))
            return *error;
        const Entry &read = std::get<Entry>(entry);
        if (isToggleCommand(read.command))
            return std::optional<Shortcut>(Shortcut{path, read.binding, false});
    }
    return std::optional<Shortcut>();
}

GnomeSettings::Result<Shortcut> ensure(GnomeSettings &settings, const QString &command)
{
    const auto existing = find(settings);
    if (const auto *error = std::get_if<GnomeSettingsError>(&existing))
        return *error;
    if (const auto &found = std::get<std::optional<Shortcut>>(existing))
        return *found;

    QStringList listed = valueOr(settings.strings(listKey), QStringList());
    // Bindings are compared in lower case, so a user's "<control><alt>W" also rules out
    // "<Control><Alt>w".
    QStringList usedBindings;
    for (const QString &path : listed) {
        const auto entry = readEntry(settings, path);
        if (const auto *read = std::get_if<Entry>(&entry))
            usedBindings << read->binding.toLower();
    }
    QString binding;
    for (const QString &candidate : candidateBindings()) {
        if (!usedBindings.contains(candidate.toLower())) {
            binding = candidate;
            break;
        }
    }
    if (binding.isEmpty())
        return GnomeSettingsError::shortcutsTaken(command);

    QString path;
    constexpr int maxEntries = 1000;
    // Tries custom0 to custom999. With custom0 listed and custom1 unlisted but still holding a
    // command, custom2 is taken: writing to custom1 would overwrite what is there.
    for (int n = 0; path.isEmpty(); ++n) {
        if (n == maxEntries)
            return GnomeSettingsError::shortcutsTaken(command);
        const QString candidate = entryFolder + QStringLiteral("custom%1/").arg(n);
        if (listed.contains(candidate))
            continue;
        const auto entry = readEntry(settings, candidate);
        if (const auto *error = std::get_if<GnomeSettingsError>(&entry))
            return *error;
        if (std::get<Entry>(entry).isEmpty())
            path = candidate;
    }
    // The entry first, then the list: the settings daemon sees it whole.
    for (auto [name, value] : {std::pair{"name", QStringLiteral("Varnelo")}, std::pair{"command", command},
                               std::pair{"binding", binding}}) {
        if (auto error = settings.setString(entryKey(path, name), value))
            return *error;
    }
    // The setting is written as a whole list, so the new path is appended to those read above.
    listed << path;
    if (auto error = settings.setStrings(listKey, listed))
        return *error;
    return Shortcut{path, binding, true};
}

} // namespace ToggleShortcut
