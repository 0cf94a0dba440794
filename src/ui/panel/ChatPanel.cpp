/*
 * Builds and drives the panel's window. The constructor creates the QML engine and the presenter
 * before the window, which uses both. After that place() positions and shows the same window as
 * often as needed, and hide() only conceals it. A change of the model's mode sets the height, and
 * a change of the window's visibility goes to the presenter and out as shown or hidden.
 */
#include "ChatPanel.h"

#include "ChatViewModel.h"
#include "ChatViewPresenter.h"
#include "PanelModule.h"
#include "PanelPlacement.h"
#include "PanelWindow.h"
#include "Platform.h"
#include "Screens.h"
#include "SourceIconProvider.h"
#include "WindowHints.h"
#include "Workspace.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QSurfaceFormat>

ChatPanel::ChatPanel(ChatViewModel &model, Platform &platform, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_platform(platform)
    , m_engine(std::make_unique<QQmlEngine>())
{
    addPanelModule(*m_engine);
    // The engine takes ownership of the provider, so it is not deleted here.
    m_engine->addImageProvider(SourceIconProvider::name, new SourceIconProvider(model));
    m_presenter = std::make_unique<ChatViewPresenter>(
        model, [&platform](const QUrl &url) { platform.workspace().openURL(url); });

    m_window = std::make_unique<PanelWindow>(m_engine.get());
    // The panel's own onCancel is looked up when the user cancels, so the owner may set it after
    // construction.
    m_window->onCancel = [this] {
        if (onCancel)
            onCancel();
    };
    const bool translucent = platform.windowHints().translucencySupported();
    if (translucent) {
        // The alpha channel has to be requested before the window's native surface exists; a
        // format set later has no effect on it.
        QSurfaceFormat format = m_window->format();
        format.setAlphaBufferSize(8);
        m_window->setFormat(format);
        m_window->setColor(Qt::transparent);
    }
    m_window->setResizeMode(QQuickView::SizeRootObjectToView);
    // Must come before setSource, which creates the root item and gives it these values.
    m_window->setInitialProperties({
        {QStringLiteral("presenter"), QVariant::fromValue(m_presenter.get())},
        {QStringLiteral("translucent"), translucent},
    });
    m_window->setSource(QUrl(QStringLiteral("qrc:/Varnelo/Panel/ChatPanelView.qml")));
    m_window->resize(width, m_height);

    connect(&model, &ChatViewModel::modeChanged, this,
            [this] { setPanelHeight(heightFor(m_model.mode() == ChatViewModel::Mode::reply)); });
    connect(m_window.get(), &QWindow::visibleChanged, this, [this](bool visible) {
        // The presenter hears first, so slots of shown and hidden already find its visibility
        // updated.
        m_presenter->setPanelVisible(visible);
        emit visible ? shown() : hidden();
    });
}

ChatPanel::~ChatPanel()
{
    // The window goes before the engine and the presenter it shows.
    m_window.reset();
}

void ChatPanel::place(const QRectF &anchor)
{
    const QSizeF size(width, m_height);
    const QPointF origin = panelOrigin(m_platform.screens().screens(), anchor, size);
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QRectF primaryGeometry = primary ? QRectF(primary->geometry()) : QRectF();
    // Settings the presenter reads outside the model may have changed while the panel was hidden,
    // so the view is renewed before it appears.
    m_presenter->refresh();
    WindowHints &hints = m_platform.windowHints();
    // The floating hints are applied before each showing; a panel that is already visible is only
    // moved.
    if (!m_window->isVisible())
        hints.makeFloatingPanel(*m_window);
    hints.movePanel(*m_window, desktopTopLeft(origin, size, primaryGeometry).toPoint());
    m_window->show();
    bringToFront();
}

void ChatPanel::hide()
{
    m_window->hide();
}

bool ChatPanel::isVisible() const
{
    return m_window->isVisible();
}

bool ChatPanel::isKeyWindow() const
{
    return m_window->isVisible() && m_window->isActive();
}

void ChatPanel::bringToFront()
{
    if (!m_window->isVisible())
        return;
    m_platform.windowHints().activate(*m_window);
}

void ChatPanel::setPanelHeight(int height)
{
    if (height == m_height)
        return;
    m_height = height;
    // Qt's y grows downwards, so keeping y keeps the top edge.
    m_window->resize(width, height);
}

QWindow *ChatPanel::window() const
{
    return m_window.get();
}

QQuickItem *ChatPanel::view() const
{
    return m_window->rootObject();
}
