#pragma once

#include "SystemInfo.h"

#include <QStringList>

// The identity of this computer as a Linux system keeps it: the machine
// identifier from /etc/machine-id, or from D-Bus's copy when that file is
// missing, and the host name.
class HostSystemInfo : public SystemInfo
{
public:
    HostSystemInfo();
    // For tests: the identifier files to try, in order.
    explicit HostSystemInfo(QStringList machineIdFiles);

    std::optional<QString> hardwareUUID() const override;
    std::optional<QString> computerName() const override;

private:
    QStringList m_machineIdFiles;
};
