/*
 * Turns key presses into editing commands for the item with keyboard focus; a press that no item
 * uses goes on to QQuickView's normal delivery.
 */
#include "EditableWindow.h"

#include "EditingShortcuts.h"

#include <QKeyEvent>

EditableWindow::EditableWindow(QWindow *parent)
    : QQuickView(parent)
{
}

EditableWindow::EditableWindow(QQmlEngine *engine, QWindow *parent)
    : QQuickView(engine, parent)
{
}

void EditableWindow::keyPressEvent(QKeyEvent *event)
{
    if (performEditingCommand(editingCommandFor(*event), activeFocusItem())) {
        event->accept();
        return;
    }
    QQuickView::keyPressEvent(event);
}
