#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Whether the desktop draws light or dark: read from the application's
// palette, and followed when the palette changes.
class Appearance : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged FINAL)

public:
    explicit Appearance(QObject *parent = nullptr);

    static bool paletteIsDark();
    bool dark() const { return m_dark; }

signals:
    void darkChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_dark;
};
