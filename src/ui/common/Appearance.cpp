/*
 * Judges light or dark from the palette, and filters the application object's events so that
 * darkChanged goes out when the answer flips.
 */
#include "Appearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

Appearance::Appearance(QObject *parent)
    : QObject(parent)
    , m_dark(paletteIsDark())
{
    if (qApp)
        qApp->installEventFilter(this);
}

bool Appearance::paletteIsDark()
{
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    // Compares the two colours instead of testing a threshold: text at 230 on a window at 40 is
    // dark, and equal values count as light.
    return window.lightness() < text.lightness();
}

bool Appearance::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        const bool dark = paletteIsDark();
        if (dark != m_dark) {
            m_dark = dark;
            emit darkChanged();
        }
    }
    return QObject::eventFilter(watched, event);
}
