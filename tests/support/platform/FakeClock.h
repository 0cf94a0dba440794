#pragma once

#include "Clock.h"

#include <QTimeZone>

// A clock that moves only when the test moves it. `advance` moves the
// monotonic time and the wall clock together.
class FakeClock : public Clock
{
public:
    double uptime() const override { return m_uptime; }
    QDateTime now() const override { return m_now; }

    void setUptime(double seconds) { m_uptime = seconds; }
    void setNow(const QDateTime &now) { m_now = now; }
    void advance(double seconds)
    {
        m_uptime += seconds;
        m_now = m_now.addMSecs(qRound64(seconds * 1000));
    }

private:
    double m_uptime = 1000.0;
    QDateTime m_now = QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc());
};
