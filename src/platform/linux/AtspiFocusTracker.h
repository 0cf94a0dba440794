#pragma once

#include "AtspiHandle.h"

#include <QObject>

// Follows the keyboard focus of the whole desktop through the accessibility
// bus ("object:state-changed:focused"). When no event named the focus of an
// application yet (it had the focus before Varnelo started), its active
// window is searched for the focused object instead.
class AtspiFocusTracker : public QObject
{
    Q_OBJECT
public:
    explicit AtspiFocusTracker(QObject *parent = nullptr);
    ~AtspiFocusTracker() override;

    // The focused object in the application of process `pid`; empty when
    // there is none or the application does not answer in time.
    AtspiHandle focusedIn(qint32 pid) const;
    // The accessible application object of process `pid`.
    static AtspiHandle applicationOf(qint32 pid);
    // The process of the application whose window is active (has the
    // keyboard), other than `except`; 0 when none says so.
    static qint32 activeApplicationPid(qint32 except);

private:
    static void onFocusEvent(void *event, void *self);

    void *m_listener = nullptr;
    AtspiHandle m_lastFocused;
};
