#pragma once

#include "SystemInfo.h"

#include <QStringList>

// The identity of a Linux computer: the machine identifier from
// /etc/machine-id, or from D-Bus's copy when that file is missing, and the
// host name.
class LinuxSystemInfo : public SystemInfo
{
public:
    LinuxSystemInfo();
    // For tests: the identifier files to try, in order.
    explicit LinuxSystemInfo(QStringList machineIdFiles);

    std::optional<QString> hardwareUUID() const override;
    std::optional<QString> computerName() const override;

private:
    QStringList m_machineIdFiles;
};
