#pragma once

#include "Trust.h"

#include <QObject>

class QDBusPendingCallWatcher;

// The permission on a Linux desktop: synthetic keystrokes need a way to post
// them (XTest on X11, the compositor on Wayland), reading other applications
// needs the accessibility bus to be enabled (org.a11y.Status.IsEnabled on the
// session bus). Requesting turns the
// bus on; applications that started while it was off stay unreadable until
// they are restarted, which `needsApplicationRestart` tells. The bus state is
// read once at start (with a short timeout), then followed through its
// change signal and refreshed in the background at every question.
class DesktopAccessibilityTrust : public QObject, public Trust
{
    Q_OBJECT
public:
    static constexpr int busTimeoutMs = 300;

    DesktopAccessibilityTrust(bool canPostEvents, QObject *parent = nullptr);

    bool isProcessTrusted() const override;
    bool canPostEvents() const override { return m_canPostEvents; }
    void requestTrust() override;
    void requestPostEventAccess() override {}
    // There is no permission database to reset on this desktop.
    void resetTrust(const QString &) override {}
    void openSettingsPane() override;

    // What the window's buttons do here: turn the accessibility bus on and
    // open the desktop's accessibility settings (where it has any); there is
    // nothing to reset.
    PermissionTexts permissionTexts() const override;
    // Whether Varnelo turned the accessibility bus on itself: applications
    // started before that must be restarted to be readable.
    bool applicationsNeedRestart() const override { return m_enabledByRequest; }

    bool isAccessibilityBusEnabled() const { return m_busEnabled; }

private slots:
    void onStatusChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void refreshInBackground() const;

    bool m_canPostEvents;
    mutable bool m_busEnabled = false;
    mutable bool m_refreshing = false;
    bool m_enabledByRequest = false;
};
