#pragma once

class QWindow;

// Helpers for Varnelo's ordinary windows.
namespace WindowPlacement {

// Moves the window to the middle of the primary display's free area.
void centre(QWindow &window);
// Shows the window above the others and asks for the keyboard.
void bringForward(QWindow &window);

} // namespace WindowPlacement
