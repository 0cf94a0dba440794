#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>

class ChatViewModel;
class ChatViewPresenter;
class PanelWindow;
class Platform;
class QQmlEngine;
class QQuickItem;
class QWindow;

// The floating writing panel: one window for the life of the program, created
// hidden and only ever shown and hidden. It opens next to an anchor (`place`),
// floats above ordinary windows on every workspace without a taskbar entry,
// takes the keyboard at once, and shows the chat view bound to the model.
// Its height follows the model's mode.
class ChatPanel : public QObject
{
    Q_OBJECT
public:
    static constexpr int width = 480;
    static constexpr int rewriteHeight = 375;
    static constexpr int replyHeight = 505;

    // The model and the platform must outlive the panel.
    ChatPanel(ChatViewModel &model, Platform &platform, QObject *parent = nullptr);
    ~ChatPanel() override;

    // Called when the user dismisses the panel with the close button, or with
    // Escape when the view did not use it. The panel stays as it is: the
    // owner decides whether to hide it.
    std::function<void()> onCancel;

    // Positions the panel next to `anchor` (platform coordinates: origin at
    // the bottom-left of the primary display, y upwards; the anchor may have
    // no size), shows it and asks for the keyboard.
    void place(const QRectF &anchor);
    void hide();
    bool isVisible() const;
    // Whether the panel has the keyboard (is the active window).
    bool isKeyWindow() const;
    // Raises a visible panel and asks for the keyboard again.
    void bringToFront();
    // Sets the height, keeping the top edge where it is.
    void setPanelHeight(int height);
    int panelHeight() const { return m_height; }
    static int heightFor(bool replyMode) { return replyMode ? replyHeight : rewriteHeight; }

    QWindow *window() const;
    // The view's root item, for tests.
    QQuickItem *view() const;
    ChatViewPresenter &presenter() const { return *m_presenter; }

signals:
    void shown();
    void hidden();

private:
    ChatViewModel &m_model;
    Platform &m_platform;
    int m_height = rewriteHeight;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<ChatViewPresenter> m_presenter;
    std::unique_ptr<PanelWindow> m_window;
};
