#pragma once

#include <QString>

#include <optional>

// Facts about this computer.
class SystemInfo
{
public:
    virtual ~SystemInfo() = default;

    // The hardware identifier, exactly as the platform stores it; absent
    // when it cannot be read.
    virtual std::optional<QString> hardwareUUID() const = 0;
    // The computer's name as shown to the user; absent when there is none.
    virtual std::optional<QString> computerName() const = 0;
};
