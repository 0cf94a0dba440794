#pragma once

class QEvent;
class QQuickItem;
class QQuickWindow;

// Selecting text in Varnelo's windows without taking the desktop's primary
// selection. Qt's text items hand every selection made with the mouse or
// Shift and the arrows to the X11 primary selection, and a GTK application
// clears its own selection when another program takes that over, which would
// lose the text the user is about to replace. These events are therefore
// handled here, with the text item's own operations (positionAt, select,
// selectWord, cursorPosition), which leave the primary selection alone.
namespace TextSelection {

// Handles `event`, sent to `window`, when it selects text in a text item:
// a left-button press, drag or double click on a text item, or a key press
// with Shift on a movement key in the focused text item. Answers whether the
// event was used; other events are left to the window.
bool handle(QQuickWindow &window, QEvent &event);

} // namespace TextSelection
