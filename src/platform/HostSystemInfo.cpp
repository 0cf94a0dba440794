/*
 * Looks up this computer's identity afresh on each call and caches nothing; the machine identifier
 * comes from the first listed file that yields text.
 */
#include "HostSystemInfo.h"

#include <QFile>
#include <QSysInfo>

HostSystemInfo::HostSystemInfo()
    : HostSystemInfo({QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")})
{
}

HostSystemInfo::HostSystemInfo(QStringList machineIdFiles)
    : m_machineIdFiles(std::move(machineIdFiles))
{
}

std::optional<QString> HostSystemInfo::hardwareUUID() const
{
    for (const QString &path : m_machineIdFiles) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Trimming drops the final newline, and a file holding only whitespace counts as empty, so
        // the next path is tried.
        const QString id = QString::fromLatin1(file.read(256)).trimmed();
        if (!id.isEmpty())
            return id;
    }
    return std::nullopt;
}

std::optional<QString> HostSystemInfo::computerName() const
{
    const QString name = QSysInfo::machineHostName();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}
