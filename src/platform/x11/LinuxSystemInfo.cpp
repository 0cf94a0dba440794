/*
 * Answers identity questions from machine id files tried in order and from the host name, giving
 * no value when nothing usable is found.
 */
#include "LinuxSystemInfo.h"

#include <QFile>
#include <QSysInfo>

LinuxSystemInfo::LinuxSystemInfo()
    : LinuxSystemInfo({QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")})
{
}

LinuxSystemInfo::LinuxSystemInfo(QStringList machineIdFiles) : m_machineIdFiles(std::move(machineIdFiles)) {}

std::optional<QString> LinuxSystemInfo::hardwareUUID() const
{
    for (const QString &path : m_machineIdFiles) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Trimming drops the line end, and a file holding only white space counts as empty, so the
        // next path is tried.
        const QString id = QString::fromLatin1(file.read(256)).trimmed();
        if (!id.isEmpty())
            return id;
    }
    return std::nullopt;
}

std::optional<QString> LinuxSystemInfo::computerName() const
{
    const QString name = QSysInfo::machineHostName();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}
