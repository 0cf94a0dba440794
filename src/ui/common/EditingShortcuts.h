#pragma once

#include <Qt>

class QKeyEvent;
class QQuickItem;

// The standard editing shortcuts, routed to the focused text field by the
// window itself, so they work in Varnelo's windows although the program has
// no Edit menu. Control is the shortcut modifier: Control+V, C, X and A
// paste, copy, cut and select all; Control+Z undoes and Control+Shift+Z
// redoes. Alt or Super held with Control, or any other key, is not an editing
// shortcut.
enum class EditingCommand { none, paste, copy, cut, selectAll, undo, redo };

// The command a key press asks for. `key` is the key as Qt reports it
// (Qt::Key_V for V whatever the modifiers); key releases ask for none.
EditingCommand editingCommandFor(bool keyPress, int key, Qt::KeyboardModifiers modifiers);
EditingCommand editingCommandFor(const QKeyEvent &event);

// Performs `command` on the item with the keyboard focus, or the nearest of
// its parents that can. Answers whether the key press is used up: paste,
// copy, cut and select all when an item could perform them; undo and redo
// whenever an item keeps an undo history, even with nothing to undo or redo.
bool performEditingCommand(EditingCommand command, QQuickItem *focusItem);
