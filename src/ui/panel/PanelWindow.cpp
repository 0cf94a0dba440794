/*
 * Sends a window-system close request and an unused plain Escape to the same callback, so the
 * window never closes itself and its owner decides what cancelling does.
 */
#include "PanelWindow.h"

#include <QKeyEvent>

PanelWindow::PanelWindow(QQmlEngine *engine)
    : EditableWindow(engine, nullptr)
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setTitle(QStringLiteral("Varnelo"));
}

void PanelWindow::keyPressEvent(QKeyEvent *event)
{
    // The base class goes first: an Escape it accepts does not cancel the panel.
    EditableWindow::keyPressEvent(event);
    if (!event->isAccepted() && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        cancel();
    }
}

bool PanelWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Close) {
        event->ignore();
        cancel();
        return true;
    }
    return EditableWindow::event(event);
}

void PanelWindow::cancel()
{
    if (onCancel)
        onCancel();
}
