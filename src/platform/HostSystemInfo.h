#pragma once

#include "SystemInfo.h"

// The computer's identity as a Linux system keeps it: the machine identifier
// in /etc/machine-id and the host name.
class HostSystemInfo : public SystemInfo
{
public:
    std::optional<QString> hardwareUUID() const override;
    std::optional<QString> computerName() const override;
};
