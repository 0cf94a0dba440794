#pragma once

#include <QRectF>

#include <functional>

class QWindow;

// What the coordinator needs of the writing panel: one window, created once
// and hidden, that is placed next to an anchor and shown, brought back to
// the front, resized and hidden. Coordinates have their origin at the
// bottom-left corner of the primary display.
class PanelControl
{
public:
    virtual ~PanelControl() = default;

    // Escape or the close button in the panel.
    std::function<void()> onCancel;

    virtual bool isVisible() const = 0;
    // Whether the panel has the keyboard.
    virtual bool isKeyWindow() const = 0;
    // Positions the panel next to `anchor`, shows it and gives it the
    // keyboard without bringing Varnelo's other windows forward.
    virtual void place(const QRectF &anchor) = 0;
    // Raises the visible panel and gives it the keyboard again.
    virtual void bringToFront() = 0;
    virtual void hide() = 0;
    virtual int panelHeight() const = 0;
    // Changes the height; the top edge stays where it is.
    virtual void setPanelHeight(int height) = 0;
    virtual QWindow *window() const = 0;
};
