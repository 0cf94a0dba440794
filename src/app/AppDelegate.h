#pragma once

#include "FocusContext.h"
#include "InstanceChannel.h"
#include "SettingsPage.h"
#include "SettingsServices.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AccessibilityPermission;
class Account;
class ChatViewModel;
class HotkeyMonitor;
class PanelControl;
class Paster;
class PermissionModel;
class PermissionWindow;
class Platform;
class QTimer;
class QWindow;
class SelectionGrabber;
class SettingsWindow;
class SignInWindow;
class TrayItem;
class Updates;

// The one object that ties Varnelo together for the life of the process. It
// owns the panel and its model, the hotkey, the last captured focus context,
// the tray item and the auxiliary windows (settings, sign-in, permission),
// and turns the user's gestures into the panel's life cycle: capture the
// application in front, open the panel next to its caret, and on "Use" hide
// the panel and paste the result back into that application. Main thread
// only; every callback it hands out holds it weakly.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    using PanelFactory = std::function<std::unique_ptr<PanelControl>(ChatViewModel &)>;

    static constexpr int statusIntervalMs = 20000;
    static constexpr int rewriteHeight = 375;
    static constexpr int replyHeight = 505;

    // `platform` and `updates` must outlive the coordinator.
    AppDelegate(Platform &platform, PanelFactory makePanel, Updates &updates, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence, once, with the event loop running or about to run.
    void applicationDidFinishLaunching();
    // Varnelo was started again while running.
    void handleReopen();
    // A request from another launch (see InstanceChannel).
    void handle(InstanceChannel::Request request);

    void hotkeyPressed();
    void menuOpen();
    void showPanel(const std::optional<QString> &text, bool editable);
    void resizeForMode(bool keepTop);
    void closePanel();
    void useResult(const QString &text);
    void openSettingsWindow(std::optional<SettingsPage::Value> page = std::nullopt);
    void showSignIn();
    void refreshMenu();
    void refreshStatus();
    void selectChoice(const QString &choiceID);
    void toggleLogin();
    void checkUpdates();
    void openAXSettings();
    // Ends the program once a paste in progress has put the user's clipboard back.
    void quit();

    bool signedOut() const;

    // What the tests and the benchmark look at.
    ChatViewModel &vm() const { return *m_vm; }
    PanelControl *panel() const { return m_panel.get(); }
    const std::optional<FocusContext> &context() const { return m_context; }
    TrayItem *statusItem() const { return m_statusItem; }
    PermissionModel &permissionModel() const { return *m_permissionModel; }
    PermissionWindow *permissionWindow() const { return m_permissionWindow; }
    QWindow *settingsWindow() const;
    QWindow *signInWindow() const;
    bool isStatusTimerActive() const;

signals:
    // The program should end now (Quit, or a termination request).
    void terminated();

private:
    void installEscMonitor();
    void installSelectionGestureMonitor();
    void startAccount();
    void observeNotifications();
    void setUpStatusItem();
    void showUpdateOutcome(const QString &message, const QUrl &page);
    // A failure with no window to show it: beside the tray icon and in the log.
    void showNotice(const QString &message);
    void hideSettingsWindow();
    SettingsServices services();

    Platform &m_platform;
    PanelFactory m_makePanel;
    Updates &m_updates;

    std::unique_ptr<ChatViewModel> m_vm;
    std::unique_ptr<PanelControl> m_panel;
    HotkeyMonitor *m_hotkey = nullptr;
    SelectionGrabber *m_grabber;
    std::unique_ptr<AccessibilityPermission> m_permission;
    PermissionModel *m_permissionModel;
    Paster *m_paster;
    std::optional<FocusContext> m_context;
    std::unique_ptr<Account> m_account;
    SettingsWindow *m_settingsWindow = nullptr;
    SignInWindow *m_signInWindow = nullptr;
    PermissionWindow *m_permissionWindow = nullptr;
    QTimer *m_statusTimer;
    std::optional<quint64> m_escMonitor;
    TrayItem *m_statusItem = nullptr;
    QUrl m_updatePage;
    bool m_quitting = false;
};
