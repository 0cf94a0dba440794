/*
 * Decides from the lock state and the process list whether another copy runs, and picks that copy.
 */
#include "SingleInstance.h"

bool anotherInstanceRunning(InstanceLock::State lock, const QList<RunningApp> &ownIdentifierApps, qint32 ownPid)
{
    if (lock == InstanceLock::State::heldElsewhere)
        return true;
    // Checked for an acquired lock too, so a listed live copy counts even then.
    for (const RunningApp &app : ownIdentifierApps) {
        if (app.processId != ownPid && !app.terminated)
            return true;
    }
    return false;
}

std::optional<RunningApp> otherInstance(const QList<RunningApp> &ownIdentifierApps, qint32 ownPid)
{
    for (const RunningApp &app : ownIdentifierApps) {
        if (app.processId != ownPid)
            return app;
    }
    return std::nullopt;
}
