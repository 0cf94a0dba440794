#pragma once

#include <QDateTime>

// Time as the desktop algorithms read it.
class Clock
{
public:
    virtual ~Clock() = default;

    // Monotonic seconds since an arbitrary start (the system uptime).
    virtual double uptime() const = 0;
    // The wall-clock date.
    virtual QDateTime now() const = 0;
};
