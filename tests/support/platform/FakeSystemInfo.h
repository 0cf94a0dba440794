/*
 * Hands out two public fields unchanged; a test sets one to nullopt to act out an identity that
 * cannot be read.
 */
#pragma once

#include "SystemInfo.h"

// A computer identity the test sets.
class FakeSystemInfo : public SystemInfo
{
public:
    std::optional<QString> hardwareUUID() const override { return uuid; }
    std::optional<QString> computerName() const override { return name; }

    std::optional<QString> uuid = QStringLiteral("00000000-1111-2222-3333-444444444444");
    std::optional<QString> name = QStringLiteral("Test Computer");
};
