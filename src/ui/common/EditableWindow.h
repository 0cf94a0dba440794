#pragma once

#include <QQuickView>

// An ordinary Qt Quick window whose text fields get the standard editing
// shortcuts (paste, copy, cut, select all, undo, redo) from the window itself
// before the focused item sees the key, and whose text selections never take
// the desktop's primary selection (see TextSelection). Used for the settings, sign-in and
// permission windows, and the base of the chat panel's window.
class EditableWindow : public QQuickView
{
    Q_OBJECT
public:
    explicit EditableWindow(QWindow *parent = nullptr);
    EditableWindow(QQmlEngine *engine, QWindow *parent);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
