/*
 * Manages starting at login by reading, writing and deleting a single desktop entry file; nothing
 * is cached, so status reflects the file as it is at each call. registerItem writes the program's
 * path through quotedForExec, and status recovers it with entryValue and programOf, which undoes
 * that quoting. A change to one side of the quoting needs the matching change on the other.
 */
#include "XdgLoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString defaultEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/varnelo.desktop");
}

// Quotes a path for the Exec key of a desktop entry.
QString quotedForExec(const QString &path)
{
    // The backslash is escaped first; done later, it would double the backslashes just put before
    // the other characters. The path /opt/a$b becomes "/opt/a\$b", quotes included.
    QString escaped = path;
    for (const QString &special : {QStringLiteral("\\"), QStringLiteral("\""), QStringLiteral("`"),
                                   QStringLiteral("$")})
        escaped.replace(special, QStringLiteral("\\") + special);
    return QStringLiteral("\"") + escaped + QStringLiteral("\"");
}

// The value of a key in the entry's main group; empty when absent.
QString entryValue(const QString &contents, const QString &key)
{
    for (const QString &line : contents.split(QLatin1Char('\n'))) {
        // The key must open the line and be followed by the equals sign, so Exec does not pick up
        // a TryExec line. The first match wins.
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

// The program of an Exec value: the first word, unquoted.
QString programOf(const QString &exec)
{
    if (exec.startsWith(QLatin1Char('"'))) {
        QString program;
        for (qsizetype index = 1; index < exec.size(); ++index) {
            const QChar c = exec.at(index);
            // A backslash yields the character after it, so \$ gives $ and \" does not end the
            // word. A backslash at the very end has nothing to escape and is kept.
            if (c == QLatin1Char('\\') && index + 1 < exec.size())
                program += exec.at(++index);
            else if (c == QLatin1Char('"'))
                break;
            else
                program += c;
        }
        return program;
    }
    return exec.section(QLatin1Char(' '), 0, 0);
}

} // namespace

XdgLoginItem::XdgLoginItem() : XdgLoginItem(defaultEntryPath(), QCoreApplication::applicationFilePath()) {}

XdgLoginItem::XdgLoginItem(QString entryPath, QString program)
    : m_entryPath(std::move(entryPath)), m_program(std::move(program))
{
}

LoginItem::Status XdgLoginItem::status() const
{
    QFile file(m_entryPath);
    if (!file.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    const QString contents = QString::fromUtf8(file.readAll());
    // Tested before Exec, so a hidden entry counts as not registered even when its program is
    // missing as well.
    if (entryValue(contents, QStringLiteral("Hidden")).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return Status::notRegistered;
    const QString program = programOf(entryValue(contents, QStringLiteral("Exec")));
    if (program.isEmpty())
        return Status::notFound;
    // Exec may hold a bare name, which is searched for in PATH; findExecutable returns an empty
    // string when it finds nothing.
    const QString resolved = QFileInfo(program).isAbsolute() ? program : QStandardPaths::findExecutable(program);
    if (resolved.isEmpty() || !QFileInfo(resolved).isExecutable())
        return Status::notFound;
    return Status::enabled;
}

std::optional<QString> XdgLoginItem::registerItem()
{
    if (m_program.isEmpty())
        return QStringLiteral("The program's location is unknown.");
    if (!QDir().mkpath(QFileInfo(m_entryPath).absolutePath()))
        return QStringLiteral("Could not create the folder %1.").arg(QFileInfo(m_entryPath).absolutePath());
    // QSaveFile writes to a temporary file and moves it into place on commit, so a failure leaves
    // an existing entry as it was. Success replaces the whole entry, including a Hidden line in
    // it.
    QSaveFile file(m_entryPath);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Could not write %1: %2").arg(m_entryPath, file.errorString());
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Varnelo\n"
                                         "Comment=Writing assistant\n"
                                         "Exec=%1\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(quotedForExec(m_program));
    // The result is not tested here because a failed write makes commit fail.
    file.write(entry.toUtf8());
    if (!file.commit())
        return QStringLiteral("Could not write %1: %2").arg(m_entryPath, file.errorString());
    return std::nullopt;
}

std::optional<QString> XdgLoginItem::unregisterItem()
{
    QFile file(m_entryPath);
    // An entry that is already absent counts as success, so a repeated call does no harm.
    if (!file.exists() || file.remove())
        return std::nullopt;
    return QStringLiteral("Could not remove %1: %2").arg(m_entryPath, file.errorString());
}
