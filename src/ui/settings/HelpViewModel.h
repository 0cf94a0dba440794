#pragma once

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "SettingsServices.h"

// The Help tab: the guide's texts live in the view; this holds the live
// permission state (asked once a second while the page is on screen), the two
// permission fixes and the address of the step-by-step guide.
class HelpViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings window")

    Q_PROPERTY(bool trusted READ trusted NOTIFY trustedChanged FINAL)
    // While true the permission is asked every second.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged FINAL)
    // How the guide names the hotkey and the tray on this desktop.
    Q_PROPERTY(QVariantMap terms READ terms CONSTANT FINAL)
    // Whether this desktop has a permission entry that "Reset" can reset.
    Q_PROPERTY(bool canReset READ canReset CONSTANT FINAL)

public:
    static constexpr int trustCheckIntervalMs = 1000;

    explicit HelpViewModel(SettingsServices services, QObject *parent = nullptr);

    // The guide page below the account service address (or the product
    // website when none is set): "<base>/guide".
    static QUrl guideURL(const QString &accountURL);

    bool trusted() const { return m_trusted; }
    bool active() const { return m_timer.isActive(); }
    QVariantMap terms() const { return m_services.terms.toMap(); }
    bool canReset() const;
    void setActive(bool active);

    // "Open Settings": asks for the permission and opens the platform's settings.
    Q_INVOKABLE void openSettings();
    // "Reset": resets the permission entry, asks again and opens the settings.
    Q_INVOKABLE void reset();
    // "Full guide".
    Q_INVOKABLE void openGuide();

signals:
    void trustedChanged();
    void activeChanged();

private:
    void refresh();

    SettingsServices m_services;
    QTimer m_timer;
    bool m_trusted = false;
};
