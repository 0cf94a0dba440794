/*
 * Forwards each PanelControl call to the ChatPanel it owns and carries the panel's cancel back the
 * other way, so callers work against the interface alone.
 */
#include "ChatPanelControl.h"

#include "ChatPanel.h"
#include "Platform.h"

namespace {

// The panel of src/ui seen through the coordinator's interface.
class ChatPanelControl : public PanelControl
{
public:
    ChatPanelControl(ChatViewModel &vm, Platform &platform) : m_panel(vm, platform)
    {
        // The callback is looked up when the panel cancels, so onCancel may be set or replaced
        // after construction; while it is empty, a cancel does nothing.
        m_panel.onCancel = [this] {
            if (onCancel)
                onCancel();
        };
    }

    bool isVisible() const override { return m_panel.isVisible(); }
    bool isKeyWindow() const override { return m_panel.isKeyWindow(); }
    void place(const QRectF &anchor) override { m_panel.place(anchor); }
    void bringToFront() override { m_panel.bringToFront(); }
    void hide() override { m_panel.hide(); }
    int panelHeight() const override { return m_panel.panelHeight(); }
    void setPanelHeight(int height) override { m_panel.setPanelHeight(height); }
    QWindow *window() const override { return m_panel.window(); }

private:
    ChatPanel m_panel;
};

} // namespace

std::unique_ptr<PanelControl> makeChatPanel(ChatViewModel &vm, Platform &platform)
{
    return std::make_unique<ChatPanelControl>(vm, platform);
}
