#include "HostSystemInfo.h"

#include <QFile>
#include <QSysInfo>

std::optional<QString> HostSystemInfo::hardwareUUID() const
{
    QFile file(QStringLiteral("/etc/machine-id"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString id = QString::fromLatin1(file.readAll()).trimmed();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

std::optional<QString> HostSystemInfo::computerName() const
{
    const QString name = QSysInfo::machineHostName();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}
