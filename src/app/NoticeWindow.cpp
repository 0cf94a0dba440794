/*
 * Builds a QML window from a heading and paragraphs, sized and centred before it is returned.
 */
#include "NoticeWindow.h"

#include "WindowPlacement.h"

#include <QQuickView>

QQuickView *makeNoticeWindow(const QString &title, QSize size, const QString &heading, const QStringList &paragraphs)
{
    auto *view = new QQuickView;
    view->setTitle(title);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    // Set before setSource, which creates the root object that takes these values.
    view->setInitialProperties({{QStringLiteral("heading"), heading}, {QStringLiteral("paragraphs"), paragraphs}});
    view->setSource(QUrl(QStringLiteral("qrc:/Varnelo/App/qml/NoticeView.qml")));
    view->resize(size);
    WindowPlacement::centre(*view);
    return view;
}
