#pragma once

#include "EditableWindow.h"

#include <functional>

// The chat panel's window: frameless, above ordinary windows and kept out of
// the taskbar, with the editing shortcuts of EditableWindow. The window
// system never closes it: a close request and an Escape that nothing in the
// view used call `onCancel` instead.
class PanelWindow : public EditableWindow
{
    Q_OBJECT
public:
    explicit PanelWindow(QQmlEngine *engine);

    std::function<void()> onCancel;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    void cancel();
};
