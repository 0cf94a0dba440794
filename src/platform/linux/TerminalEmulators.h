#pragma once

#include <QString>

// Terminal emulators take Ctrl+Shift+V and Ctrl+Shift+C for the clipboard:
// Ctrl+V and Ctrl+C mean something else to the program running in them.
namespace TerminalEmulators {

// Whether an application identifier (an X11 window class or instance, a
// Wayland app_id, either case) names a terminal emulator.
bool isTerminal(const QString &identifier);

} // namespace TerminalEmulators
