#pragma once

class QPoint;
class QWindow;

// What the desktop is told about Varnelo's own windows. The base answers for
// a desktop without a window manager to tell: it changes nothing and assumes
// translucent windows are drawn.
class WindowHints
{
public:
    virtual ~WindowHints() = default;

    // Asks the window manager to keep `window` above ordinary windows and on
    // every workspace, without a taskbar or pager entry. Call it while the
    // window is hidden, before each showing: window managers forget these
    // states when a window is withdrawn.
    virtual void makeFloatingPanel(QWindow &window) { (void)window; }
    // Puts the panel's top-left corner at `topLeft`, in Qt's desktop
    // coordinates, now or (while it is hidden) when it is next shown. On
    // Wayland only the compositor can move a window.
    virtual void movePanel(QWindow &window, const QPoint &topLeft);
    // Raises the shown `window` and gives it the keyboard.
    virtual void activate(QWindow &window);
    // Whether partly transparent windows are blended with what is behind them
    // (a compositing manager runs); without it their clear parts show black.
    virtual bool translucencySupported() const { return true; }
};
