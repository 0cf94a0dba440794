/*
 * Builds the settings window around a tabs controller and keeps the two in step. open() tears down
 * the previous pair, creates the controller, hands it to the QML content and then sizes, centres
 * and shows the window. From then on a page size change runs followPage(), and the window's
 * visibility is passed back to the controller. close() undoes this in the reverse order, and the
 * destructor uses it too.
 */
#include "SettingsWindow.h"

#include "EditableWindow.h"
#include "SettingsQml.h"
#include "SettingsTabsController.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>

namespace {

void centre(QWindow &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // With an area centred on (960, 520), a 600 × 400 window is placed at (660, 320).
    window.setPosition(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

} // namespace

SettingsWindow::SettingsWindow(SettingsServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

SettingsWindow::~SettingsWindow()
{
    close();
}

void SettingsWindow::open(std::optional<SettingsPage::Value> page)
{
    close();
    m_controller = std::make_unique<SettingsTabsController>(page, m_services);
    // This object owns the window and its tabs; scripts handed them never delete them.
    QQmlEngine::setObjectOwnership(m_controller.get(), QQmlEngine::CppOwnership);
    m_view = std::make_unique<EditableWindow>();
    QQmlEngine::setObjectOwnership(m_view.get(), QQmlEngine::CppOwnership);
    SettingsQml::prepare(*m_view->engine());
    m_view->setFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    // Has to come before setSource(), which creates the root object with these properties.
    m_view->setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(m_controller.get())}});
    m_view->setSource(SettingsQml::file("SettingsContent.qml"));
    connect(m_controller.get(), &SettingsTabsController::pageSizeChanged, this, &SettingsWindow::followPage);
    connect(m_view.get(), &QWindow::visibleChanged, this, [this](bool visible) {
        if (m_controller)
            m_controller->setShown(visible);
    });
    // Sizes the window before centre(), which reads its width and height.
    followPage();
    centre(*m_view);
    m_view->show();
    m_view->raise();
    m_view->requestActivate();
}

void SettingsWindow::followPage()
{
    if (!m_view || !m_controller)
        return;
    m_view->setTitle(m_controller->title());
    // The page size leaves out the toolbar: a 500 × 400 page needs a 500 × 458 window. Equal
    // minimum and maximum sizes keep the user from resizing it.
    const QSize size = m_controller->pageSize() + QSize(0, toolbarHeight);
    m_view->setMinimumSize(size);
    m_view->setMaximumSize(size);
    m_view->resize(size);
}

void SettingsWindow::hide()
{
    if (m_view)
        m_view->hide();
}

bool SettingsWindow::isVisible() const
{
    return m_view && m_view->isVisible();
}

void SettingsWindow::close()
{
    // The controller is told while the window still exists.
    if (m_controller)
        m_controller->closed();
    // Disconnected first, so that hiding during destruction does not call back into this object.
    if (m_view)
        m_view->disconnect(this);
    // The view goes before the controller, because its content still refers to it.
    m_view.reset();
    m_controller.reset();
}
