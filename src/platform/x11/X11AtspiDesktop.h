#pragma once

#include "AtspiDesktop.h"

class X11Workspace;

// The accessibility code's view of an X11 desktop: windows and their
// processes from the window manager's properties; every application reports
// device pixels of the root window.
class X11AtspiDesktop : public AtspiDesktop
{
public:
    explicit X11AtspiDesktop(const X11Workspace &workspace) : m_workspace(workspace) {}

    Window focusedWindow() const override;
    Window windowAt(const QPointF &screen) const override;

private:
    const X11Workspace &m_workspace;
};
