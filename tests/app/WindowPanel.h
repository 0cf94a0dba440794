#pragma once

#include "PanelControl.h"

#include <QList>
#include <QWindow>

// A panel that is an ordinary window of the test's own, recording where it
// was asked to appear.
class WindowPanel : public PanelControl
{
public:
    WindowPanel() { m_window.resize(480, 375); }

    bool isVisible() const override { return m_window.isVisible(); }
    bool isKeyWindow() const override { return m_window.isActive(); }
    void place(const QRectF &anchor) override
    {
        anchors << anchor;
        m_window.show();
        m_window.requestActivate();
    }
    void bringToFront() override
    {
        ++broughtToFront;
        m_window.raise();
        m_window.requestActivate();
    }
    void hide() override { m_window.hide(); }
    int panelHeight() const override { return m_window.height(); }
    void setPanelHeight(int height) override
    {
        const int top = m_window.y();
        m_window.resize(m_window.width(), height);
        m_window.setY(top);
    }
    QWindow *window() const override { return const_cast<QWindow *>(&m_window); }

    QList<QRectF> anchors;
    int broughtToFront = 0;

private:
    QWindow m_window;
};
