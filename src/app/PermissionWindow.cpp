/*
 * Wraps a QML view around the permission model and keeps its title and height in step with the
 * content. The model's signals can only retitle or hide the window; showing it takes a call to
 * raise(). The QML side reads the model through the "model" property.
 */
#include "PermissionWindow.h"

#include "PermissionModel.h"
#include "WindowPlacement.h"

#include <QQuickItem>
#include <QQuickView>
#include <QtMath>

#include <algorithm>

PermissionWindow::PermissionWindow(PermissionModel &model, QObject *parent)
    : QObject(parent), m_model(model), m_view(new QQuickView)
{
    m_view->setTitle(model.title());
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->setInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)}});
    m_view->setSource(QUrl(QStringLiteral("qrc:/Varnelo/App/qml/PermissionView.qml")));
    m_view->resize(width, height);
    m_view->setMinimumSize(QSize(width, height));
    // Longer words (another desktop's, an outcome) make the window taller.
    if (QQuickItem *root = m_view->rootObject()) {
        // The minimum height is the larger of 260 and the rounded-up content height: 301.2 gives
        // 302. Shorter content later lowers the minimum, but the window keeps its current height.
        const auto fit = [this, root] {
            const int needed = std::max(height, qCeil(root->implicitHeight()));
            m_view->setMinimumSize(QSize(width, needed));
            m_view->resize(m_view->width(), std::max(m_view->height(), needed));
        };
        connect(root, &QQuickItem::implicitHeightChanged, this, fit);
        // The content was loaded before the connection was made, so its first height is applied
        // here.
        fit();
    }
    connect(&model, &PermissionModel::textsChanged, this, [this] { m_view->setTitle(m_model.title()); });
    connect(&model, &PermissionModel::visibleChanged, this, [this] {
        if (!m_model.isVisible())
            m_view->hide();
    });
}

PermissionWindow::~PermissionWindow()
{
    // The view was created without a parent, so nothing else deletes it.
    delete m_view;
}

bool PermissionWindow::isVisible() const
{
    return m_view->isVisible();
}

void PermissionWindow::raise()
{
    WindowPlacement::centre(*m_view);
    WindowPlacement::bringForward(*m_view);
}
