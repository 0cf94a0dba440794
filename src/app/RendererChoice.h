#pragma once

#include "SessionEnvironment.h"

#include <QByteArray>

// How Varnelo's windows are drawn. The panel is small, mostly still and
// hidden most of the day: Qt Quick's software renderer keeps it a fraction of
// the OpenGL one's size (no Mesa, no LLVM in the process), so it is the
// default; QT_QUICK_BACKEND still chooses another.
//
// Qt 6.4's Wayland client loads the OpenGL buffer integration (EGL, and with
// it Mesa and LLVM: some 50 MB) the first time it shows any window, only to
// ask whether it may draw window frames itself, even for a frameless window
// drawn in shared memory. sway and KWin draw the frames of Varnelo's windows
// themselves, so where Varnelo draws in software there Qt is told to draw no
// frames (QT_WAYLAND_DISABLE_WINDOWDECORATION), which it then never asks the
// buffer integration about. The windows look the same.
namespace RendererChoice {

struct Facts
{
    bool backendChosen = false;         // QT_QUICK_BACKEND is set
    bool frameDrawingChosen = false;    // QT_WAYLAND_DISABLE_WINDOWDECORATION is set
    bool compositorDrawsFrames = false; // sway or KWin on Wayland
};

struct Choice
{
    bool software = false;       // Qt Quick's software renderer
    bool noClientFrames = false; // QT_WAYLAND_DISABLE_WINDOWDECORATION=1
};

Choice choose(const Facts &facts);

// The facts of this process and `session`.
Facts current(const SessionEnvironment &session);

// Applies choose(current(...)); before the application object is made.
void apply(const SessionEnvironment &session);

} // namespace RendererChoice
