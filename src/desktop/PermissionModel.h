#pragma once

#include "PermissionTexts.h"

#include <QObject>
#include <QString>

class AccessibilityPermission;
class QTimer;

// The permission window's content and behaviour: its texts (the platform's
// own, see PermissionTexts, read again whenever the platform's state may have
// changed), its actions and what came of them and the trust timer that watches
// once a second for the grant. The window
// binds to `visible` and brings itself to the front, centred, on
// `raiseRequested`. The timer keeps running while the window is hidden by one
// of its buttons, so a grant made in the platform settings is still noticed.
class PermissionModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString heading READ heading NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString message READ message NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString hint READ hint NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString quitLabel READ quitLabel NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString resetLabel READ resetLabel NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString openSettingsLabel READ openSettingsLabel NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString alternativeLabel READ alternativeLabel NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString outcome READ outcome NOTIFY outcomeChanged FINAL)
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged FINAL)
    Q_PROPERTY(bool watching READ isWatching NOTIFY watchingChanged FINAL)

public:
    static constexpr int trustCheckIntervalMs = 1000;

    explicit PermissionModel(AccessibilityPermission &permission, QObject *parent = nullptr);

    QString title() const;
    QString heading() const;
    QString message() const;
    QString hint() const;
    QString quitLabel() const;
    // Empty where the platform has nothing to reset: the window leaves the
    // button out.
    QString resetLabel() const;
    // The default button's label (Return presses it).
    QString openSettingsLabel() const;
    // Empty where the platform offers no way on without the permission.
    QString alternativeLabel() const;
    // What the last action did or why it failed; empty before any.
    QString outcome() const { return m_outcome; }
    bool isVisible() const { return m_visible; }
    bool isWatching() const;

    // At launch: nothing when permitted; otherwise the one-time repair, the
    // platform prompt and the window.
    Q_INVOKABLE void checkAtLaunch();
    // Shows the window (centred, in front) and restarts the trust timer.
    Q_INVOKABLE void show();
    // The default button, "Open System Settings" on macOS (also Return).
    Q_INVOKABLE void openSettings();
    // "Reset Permission" on macOS.
    Q_INVOKABLE void repair();
    // The alternative to the permission ("Add Shortcut" on GNOME): the
    // window stays and says what came of it.
    Q_INVOKABLE void takeAlternative();
    // "Quit Varnelo".
    Q_INVOKABLE void quit();

signals:
    void visibleChanged();
    // The platform's words changed with its state (read at every check).
    void textsChanged();
    void outcomeChanged();
    void watchingChanged();
    // Centre the window, activate Varnelo and bring the window to the front.
    void raiseRequested();
    // The permission was found granted: the window is hidden; restart the
    // hotkey detector and refresh the menu.
    void permissionGranted();
    void quitRequested();

private:
    void setVisible(bool visible);
    void checkTrust();
    void refreshTexts();
    void setOutcome(const QString &outcome);

    AccessibilityPermission &m_permission;
    QTimer *m_trustTimer;
    bool m_visible = false;
    PermissionTexts m_texts;
    QString m_outcome;
};
