/*
 * Shows the sign-in form in one reusable window and reacts to sign-ins announced through
 * Notifications. The first open() creates and configures the view; every open() then unloads the
 * content, replaces the model and loads the QML again with the new one. The view must never
 * outlive the model its content shows, so content is always unloaded before the model is deleted.
 */
#include "SignInWindow.h"

#include "Notifications.h"
#include "EditableWindow.h"
#include "SettingsQml.h"
#include "SignInViewModel.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>

SignInWindow::SignInWindow(SettingsServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Connected for the object's whole life, so a sign-in can arrive before the window was ever
    // opened; onSignedIn() then ignores it.
    connect(&Notifications::instance(), &Notifications::signedIn, this, &SignInWindow::onSignedIn);
}

SignInWindow::~SignInWindow()
{
    // The content goes before the model it shows.
    m_view.reset();
    // Deleting a child also removes it from its parent's list, so the QObject destructor does not
    // free it a second time.
    delete m_model;
}

void SignInWindow::open()
{
    if (!m_view) {
        m_view = std::make_unique<EditableWindow>();
        QQmlEngine::setObjectOwnership(m_view.get(), QQmlEngine::CppOwnership);
        SettingsQml::prepare(*m_view->engine());
        m_view->setFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setTitle(QStringLiteral("Varnelo"));
        const QSize size(400, 430);
        m_view->setMinimumSize(size);
        m_view->setMaximumSize(size);
        m_view->resize(size);
    }
    // Fresh content: the old view state, and any wait for a link, go with it.
    m_view->setSource(QUrl());
    // On the first opening this is null and the delete does nothing.
    delete m_model;
    // The account service is dereferenced, so it must be set before the window is opened.
    m_model = new SignInViewModel(*m_services.account, m_services.terms.hotkey, this);
    connect(m_model, &SignInViewModel::closeRequested, this, &SignInWindow::hide);
    // Initial properties only apply to a root object created afterwards, so they precede
    // setSource().
    m_view->setInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject *>(m_model)}});
    m_view->setSource(SettingsQml::file("SignInView.qml"));

    // Done on every opening, so a window the user had moved returns to the middle.
    if (const QScreen *screen = m_view->screen() ? m_view->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        m_view->setPosition(area.center() - QPoint(m_view->width() / 2, m_view->height() / 2));
    }
    m_view->show();
    m_view->raise();
    m_view->requestActivate();
}

void SignInWindow::hide()
{
    if (m_view)
        m_view->hide();
}

bool SignInWindow::isVisible() const
{
    return m_view && m_view->isVisible();
}

void SignInWindow::onSignedIn(const QString &via)
{
    if (!m_view)
        return;
    if (via == QLatin1String("link")) {
        // The confirmation is waiting in the window.
        m_view->show();
        m_view->raise();
        m_view->requestActivate();
    } else {
        hide();
    }
}
