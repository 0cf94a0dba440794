#pragma once

#include <QString>

// The advisory lock that marks the one running copy of Varnelo for this user:
// "instance.lock" in the "Morvanta" folder of the user's data directory. The
// file's content is never read or written; the lock lives as long as this
// object (in the program: as long as the process) and dies with the process,
// so a copy that crashed never blocks the next start.
class InstanceLock
{
public:
    enum class State {
        acquired,     // this process holds the lock
        heldElsewhere,// another process holds it
        unavailable,  // the folder or the file could not be opened
    };

    // The lock file of the current user.
    static QString defaultPath();

    // Creates the folder (failures ignored), opens the file read-write with
    // mode 0600 and tries an exclusive, non-blocking lock on it.
    explicit InstanceLock(const QString &path = defaultPath());
    ~InstanceLock();

    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    State state() const { return m_state; }
    QString path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
    State m_state = State::unavailable;
};
