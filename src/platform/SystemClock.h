#pragma once

#include "Clock.h"

#include <QElapsedTimer>

// The real clocks: a monotonic timer started with the process, and the
// system's wall clock.
class SystemClock : public Clock
{
public:
    SystemClock();
    double uptime() const override;
    QDateTime now() const override;

private:
    QElapsedTimer m_timer;
};
