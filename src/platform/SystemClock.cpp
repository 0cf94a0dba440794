/*
 * Counts uptime in seconds from this object's construction and gives wall-clock time in UTC.
 */
#include "SystemClock.h"

SystemClock::SystemClock()
{
    m_timer.start();
}

double SystemClock::uptime() const
{
    return double(m_timer.nsecsElapsed()) / 1e9;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}
