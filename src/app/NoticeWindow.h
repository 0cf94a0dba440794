#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class QQuickView;

// An ordinary window with a heading and a few paragraphs, centred on the
// primary display. The caller owns it.
QQuickView *makeNoticeWindow(const QString &title, QSize size, const QString &heading, const QStringList &paragraphs);
