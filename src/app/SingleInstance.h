#pragma once

#include "InstanceLock.h"
#include "RunningApp.h"

#include <QList>

// Whether another copy of Varnelo runs for this user: the lock is held by
// another process, or (when the lock could not be taken or opened) the
// workspace lists another live process with Varnelo's own identifier.
bool anotherInstanceRunning(InstanceLock::State lock, const QList<RunningApp> &ownIdentifierApps, qint32 ownPid);

// The other copy to bring to the front: the first listed process that is not
// this one; absent when there is none.
std::optional<RunningApp> otherInstance(const QList<RunningApp> &ownIdentifierApps, qint32 ownPid);
