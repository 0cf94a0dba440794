/*
 * Maps a key press to an editing command and runs that command by name on a Qt Quick item. The
 * first step looks at the key and modifiers alone. The second walks from the focused item up
 * through its parents to the first whose meta-object has the method, so it needs no knowledge of
 * the item's class. The result tells the window whether to stop the key there or pass it on.
 */
#include "EditingShortcuts.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QQuickItem>

namespace {

bool hasMethod(const QObject *object, const char *signature)
{
    // indexOfMethod wants the full signature with its parentheses, such as "copy()"; a bare "copy"
    // is not found.
    return object->metaObject()->indexOfMethod(signature) >= 0;
}

// The focused item, or the nearest parent that offers `signature`.
QQuickItem *performer(QQuickItem *item, const char *signature)
{
    // A null focus item skips the loop, so the command counts as not performed.
    for (; item; item = item->parentItem()) {
        if (hasMethod(item, signature))
            return item;
    }
    return nullptr;
}

bool invoke(QQuickItem *item, const char *method)
{
    return QMetaObject::invokeMethod(item, method, Qt::DirectConnection);
}

bool readFlag(QQuickItem *item, const char *property)
{
    return item->property(property).toBool();
}

} // namespace

EditingCommand editingCommandFor(bool keyPress, int key, Qt::KeyboardModifiers modifiers)
{
    if (!keyPress)
        return EditingCommand::none;
    // Shift stays out of the mask because it is judged below, and the keypad bit is ignored:
    // Control+Alt+V fails the next test, Control with a keypad key passes it.
    const Qt::KeyboardModifiers held = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != Qt::ControlModifier)
        return EditingCommand::none;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (key == Qt::Key_Z)
        return shift ? EditingCommand::redo : EditingCommand::undo;
    if (shift)
        return EditingCommand::none;
    switch (key) {
    case Qt::Key_V:
        return EditingCommand::paste;
    case Qt::Key_C:
        return EditingCommand::copy;
    case Qt::Key_X:
        return EditingCommand::cut;
    case Qt::Key_A:
        return EditingCommand::selectAll;
    default:
        return EditingCommand::none;
    }
}

EditingCommand editingCommandFor(const QKeyEvent &event)
{
    return editingCommandFor(event.type() == QEvent::KeyPress, event.key(), event.modifiers());
}

bool performEditingCommand(EditingCommand command, QQuickItem *focusItem)
{
    const char *method = nullptr;
    switch (command) {
    case EditingCommand::none:
        return false;
    case EditingCommand::paste:
        method = "paste()";
        break;
    case EditingCommand::copy:
        method = "copy()";
        break;
    case EditingCommand::cut:
        method = "cut()";
        break;
    case EditingCommand::selectAll:
        method = "selectAll()";
        break;
    case EditingCommand::undo:
    case EditingCommand::redo: {
        // Text fields keep their undo history themselves.
        QQuickItem *editor = performer(focusItem, "undo()");
        if (!editor)
            return false;
        if (command == EditingCommand::undo && readFlag(editor, "canUndo"))
            invoke(editor, "undo");
        else if (command == EditingCommand::redo && readFlag(editor, "canRedo"))
            invoke(editor, "redo");
        return true;
    }
    }
    QQuickItem *item = performer(focusItem, method);
    if (!item)
        return false;
    // The search needed the signature, but invokeMethod takes the bare name, so the last two
    // characters go: "paste()" becomes "paste".
    QByteArray name(method);
    name.chop(2);
    return invoke(item, name.constData());
}
