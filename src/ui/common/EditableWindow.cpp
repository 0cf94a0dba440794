/*
 * Offers window events to TextSelection first and key presses to the editing commands next; what
 * neither uses gets Qt Quick's normal handling.
 */
#include "EditableWindow.h"

#include "EditingShortcuts.h"
#include "TextSelection.h"

#include <QKeyEvent>

EditableWindow::EditableWindow(QWindow *parent)
    : QQuickView(parent)
{
}

EditableWindow::EditableWindow(QQmlEngine *engine, QWindow *parent)
    : QQuickView(engine, parent)
{
}

bool EditableWindow::event(QEvent *event)
{
    // Must come before the base call, which would deliver the press to the text item itself.
    if (TextSelection::handle(*this, *event))
        return true;
    return QQuickView::event(event);
}

void EditableWindow::keyPressEvent(QKeyEvent *event)
{
    if (performEditingCommand(editingCommandFor(*event), activeFocusItem())) {
        event->accept();
        return;
    }
    QQuickView::keyPressEvent(event);
}
