/*
 * Wires the platform's events, the tray menu and requests from other launches to one hidden panel
 * and a few windows. An opening captures the focus context first, fills the model from it and then
 * places the panel; the same stored context later tells the paster where the result goes. Being
 * signed out, which is possible only in an account-only build, diverts the openings to the sign-in
 * window. Menu and status are recomputed from Config and the platform on each refresh. The
 * constructor only builds the parts; applicationDidFinishLaunching() creates the panel, hotkey and
 * tray item that the other methods use.
 */
#include "AppDelegate.h"

#include "AccessibilityPermission.h"
#include "Account.h"
#include "AccountJob.h"
#include "AccountUsage.h"
#include "Backends.h"
#include "ChatViewModel.h"
#include "Config.h"
#include "ConnectionCheck.h"
#include "EventMonitor.h"
#include "HotkeyMonitor.h"
#include "LoginItem.h"
#include "Notifications.h"
#include "OllamaClient.h"
#include "PanelControl.h"
#include "Paster.h"
#include "PermissionModel.h"
#include "PermissionWindow.h"
#include "Platform.h"
#include "Prompts.h"
#include "Screens.h"
#include "SelectionGrabber.h"
#include "SettingsWindow.h"
#include "SignInWindow.h"
#include "TrayIcons.h"
#include "TrayItem.h"
#include "Updates.h"
#include "WindowPlacement.h"
#include "Workspace.h"
#include "Bundle.h"

#include <QAction>
#include <QQuickView>
#include <QWindow>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>

namespace {

// The one line Varnelo writes to its log.
void logLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    // Flushed at once, so the line is out even if the process ends abruptly afterwards.
    std::fflush(stderr);
}

} // namespace

// Members are built in the order the class declares them, not the order listed here. m_permission
// has to stay declared before m_permissionModel and m_paster, which take it by reference.
AppDelegate::AppDelegate(Platform &platform, PanelFactory makePanel, Updates &updates, QObject *parent)
    : QObject(parent),
      m_platform(platform),
      m_makePanel(std::move(makePanel)),
      m_updates(updates),
      m_vm(std::make_unique<ChatViewModel>(platform.pasteboard())),
      m_grabber(new SelectionGrabber(platform, this)),
      m_permission(std::make_unique<AccessibilityPermission>(platform)),
      m_permissionModel(new PermissionModel(*m_permission, this)),
      m_paster(new Paster(platform, *m_permission, this)),
      m_account(std::make_unique<Account>(platform)),
      m_statusTimer(new QTimer(this))
{
    m_statusTimer->setInterval(statusIntervalMs);
    // Quit waits for a paste in flight and for the clipboard to come back.
    connect(m_paster, &Paster::delivered, this, [this] {
        // Completes a quit() that found a paste under way. Without m_quitting, every ordinary
        // paste would end the program.
        if (m_quitting && !m_paster->isDelivering())
            emit terminated();
    });
}

AppDelegate::~AppDelegate()
{
    // The id is empty when the launch sequence never ran, for example when the delegate is
    // destroyed before the secrets have loaded.
    if (m_escMonitor)
        m_platform.events().removeMonitor(*m_escMonitor);
    // The windows bind to their models: they go first.
    m_panel.reset();
    // Deleted by hand although they are children: QObject would delete them only after the
    // members, and so after the account and permission objects their services point to. Deleting a
    // null pointer does nothing.
    delete m_permissionWindow;
    delete m_settingsWindow;
    delete m_signInWindow;
}

void AppDelegate::applicationDidFinishLaunching()
{
    QPointer<AppDelegate> self(this);

    // 1. An account-only build adopts its account address. One the settings
    // cannot keep is tried again next start; the tray says why once it shows.
    const std::optional<SettingsError> adoptionNotKept = Config::adoptBundleCloudURL();

    // 2. The panel, created once and kept hidden.
    m_panel = m_makePanel(*m_vm);
    m_panel->onCancel = [self] {
        if (self)
            self->closePanel();
    };

    // 3. The model's callbacks.
    m_vm->onUse = [self](const QString &text) {
        if (self)
            self->useResult(text);
    };
    m_vm->onClose = [self] {
        if (self)
            self->closePanel();
    };
    m_vm->onAIChange = [self] {
        if (self)
            self->refreshStatus();
    };
    m_vm->onModeChange = [self] {
        if (self)
            self->resizeForMode(true);
    };
    m_vm->onOpenSettings = [self] {
        if (self)
            self->openSettingsWindow();
    };
    m_vm->setUsageFetcher(AccountUsage::fetcher());

    // 4. The double tap.
    m_hotkey = new HotkeyMonitor(
        m_platform,
        [self] {
            if (self)
                self->hotkeyPressed();
        },
        this);
    m_hotkey->start();

    // 5. and 6. The mouse gestures that select text, and Escape elsewhere.
    installSelectionGestureMonitor();
    installEscMonitor();

    // 7. The tray item and its menu.
    setUpStatusItem();
    // Has to follow setUpStatusItem(), because showNotice() uses the tray item.
    if (adoptionNotKept)
        showNotice(adoptionNotKept->description());

    // 8. Sign-in and sign-out.
    observeNotifications();

    // 9. The account.
    startAccount();

    // 10. Updates.
    connect(&m_updates, &Updates::checked, this, [this](const Updates::Outcome &outcome, bool) {
        showUpdateOutcome(outcome.message, outcome.page);
    });
    // Sandboxed runs leave updates alone: the same test hides the menu item and stops
    // checkUpdates().
    if (!Config::isSandboxed())
        m_updates.start();

    // 11. and 12. The backend's status, now and every 20 seconds.
    refreshStatus();
    connect(m_statusTimer, &QTimer::timeout, this, &AppDelegate::refreshStatus);
    m_statusTimer->start();

    // 13. The permission.
    connect(m_paster, &Paster::permissionNeeded, m_permissionModel, &PermissionModel::show);
    // The window is created the first time it has to be raised, then reused for every later
    // request.
    connect(m_permissionModel, &PermissionModel::raiseRequested, this, [this] {
        if (!m_permissionWindow)
            m_permissionWindow = new PermissionWindow(*m_permissionModel, this);
        m_permissionWindow->raise();
    });
    // The hotkey was started in step 4, before this grant, so it is started anew; the menu refresh
    // hides the permission item.
    connect(m_permissionModel, &PermissionModel::permissionGranted, this, [this] {
        m_hotkey->restart();
        refreshMenu();
    });
    connect(m_permissionModel, &PermissionModel::quitRequested, this, &AppDelegate::quit);
    // Comes last, so that a request to raise the window or to quit made during the check already
    // finds its connection.
    m_permissionModel->checkAtLaunch();
}

void AppDelegate::installSelectionGestureMonitor()
{
    // Never removed: it lives as long as the grabber.
    m_platform.events().addGlobalMonitor(EventMask::leftMouseUp | EventMask::leftMouseDragged, m_grabber,
                                         [grabber = m_grabber](const InputEvent &event) {
                                             grabber->noteSelectionGesture(event);
                                         });
}

void AppDelegate::installEscMonitor()
{
    QPointer<AppDelegate> self(this);
    m_escMonitor = m_platform.events().addGlobalMonitor(EventMask::keyDown, this, [self](const InputEvent &event) {
        if (event.keyCode != KeyCode::escape || !self)
            return;
        if (self->m_panel && self->m_panel->isVisible())
            self->closePanel();
    });
}

void AppDelegate::observeNotifications()
{
    Notifications &notifications = Notifications::instance();
    // The sign-in window itself hides after a sign-in with the code and comes
    // forward after one through the e-mail link.
    connect(&notifications, &Notifications::signedIn, this, [this](const QString &) {
        refreshMenu();
        refreshStatus();
    });
    // Where an account is optional, signing out changes nothing here, since signedOut() stays
    // false and the other providers remain usable.
    connect(&notifications, &Notifications::signedOut, this, [this] {
        if (!Config::accountOnly())
            return;
        hideSettingsWindow();
        refreshMenu();
        refreshStatus();
        showSignIn();
    });
}

void AppDelegate::startAccount()
{
    if (signedOut()) {
        // Deferred until the launch sequence has returned: the updates, status and permission
        // steps are set up after this one.
        QTimer::singleShot(0, this, &AppDelegate::showSignIn);
        return;
    }
    if (!Config::accountOnly())
        return;
    AccountJob *job = Account::fetchInfo(this);
    connect(job, &AccountJob::finished, job, &QObject::deleteLater);
    connect(job, &AccountJob::failed, this, [this, job](const CloudError &error) {
        job->deleteLater();
        // Only a refusal of the token itself leads to forgetting it. Another failure, such as
        // being offline at launch, leaves the user signed in.
        if (error.kind() != CloudError::Kind::signedOut)
            return;
        Config::forgetRejectedToken(this);
    });
}

// An empty token counts as signed out only in an account-only build; elsewhere this is false
// whatever the token is.
bool AppDelegate::signedOut() const
{
    return Config::accountOnly() && Config::accountToken().isEmpty();
}

void AppDelegate::handleReopen()
{
    // A permission window already on screen takes precedence over the settings. Otherwise
    // openSettingsWindow() still decides between settings and sign-in.
    if (m_permissionWindow && m_permissionWindow->isVisible()) {
        m_permissionWindow->raise();
        return;
    }
    openSettingsWindow(SettingsPage::help);
}

// The pointers are borrowed: the account and permission belong to this object, the rest to the
// platform. The windows that receive them must therefore be gone before either, which the
// destructor ensures.
SettingsServices AppDelegate::services()
{
    SettingsServices services;
    services.account = m_account.get();
    services.permission = m_permission.get();
    services.workspace = &m_platform.workspace();
    services.loginItem = &m_platform.loginItem();
    services.terms = m_platform.terms();
    services.updateFeed = m_updates.hasFeed();
    QPointer<AppDelegate> self(this);
    services.checkForUpdates = [self] {
        if (self)
            self->checkUpdates();
    };
    return services;
}

void AppDelegate::handle(InstanceChannel::Request request)
{
    switch (request) {
    case InstanceChannel::Request::reopen:
        handleReopen();
        break;
    case InstanceChannel::Request::toggle:
        hotkeyPressed();
        break;
    case InstanceChannel::Request::settings:
        openSettingsWindow();
        break;
    case InstanceChannel::Request::tap:
        // The same path as a tap the platform observes: two make a double tap.
        m_platform.events().reportTap();
        break;
    }
}

void AppDelegate::hotkeyPressed()
{
    if (signedOut()) {
        showSignIn();
        return;
    }
    // Three cases: a hidden panel opens with a fresh capture, a panel with the keyboard focus
    // closes, and a visible one without it only comes forward. The last case skips menuOpen(), so
    // its text and the captured target application stay as they were.
    if (!m_panel->isVisible()) {
        menuOpen();
    } else if (m_panel->isKeyWindow()) {
        closePanel();
    } else {
        m_panel->bringToFront();
        m_vm->requestFocus();
    }
}

void AppDelegate::menuOpen()
{
    if (signedOut()) {
        showSignIn();
        return;
    }
    // Started before the capture, so the model can load while the user is still reading the panel.
    if (Config::currentProvider() == Config::Provider::ollama)
        OllamaClient::warmUp(Prompts::warmUpMessages());
    refreshStatus();
    // Has to happen before the panel shows and takes the focus, or the capture would find Varnelo
    // instead of the user's application.
    m_context = m_grabber->capture();
    // The selection read directly is preferred. Copying it is the second choice, where the grabber
    // allows it for this application; otherwise the panel opens empty.
    if (m_context->selectedText) {
        showPanel(m_context->selectedText, m_context->selectionEditable);
    } else if (m_grabber->shouldTryCopy(m_context->app)) {
        QPointer<AppDelegate> self(this);
        // The panel opens from the callback, once the copy has an outcome. Text obtained this way
        // is passed as not editable, because a copy does not tell whether the selection can be
        // replaced.
        m_grabber->copySelection(this, [self](std::optional<QString> copied) {
            if (self)
                self->showPanel(copied, false);
        });
    } else {
        showPanel(std::nullopt, m_context->selectionEditable);
    }
}

void AppDelegate::showPanel(const std::optional<QString> &text, bool editable)
{
    // No selection becomes an empty string, so the model starts anew at each opening and keeps no
    // text from the last one.
    m_vm->begin(text.value_or(QString()), editable);
    // Asked at every opening: the extension may have started since.
    m_vm->setPastesByHand(m_permission->pastesByHand());

    QString name;
    // The conditional yields a temporary optional, whose life the const reference extends to the
    // end of the function; it is a copy, not a view into m_context.
    const std::optional<RunningApp> &app = m_context ? m_context->app : std::nullopt;
    // Varnelo itself is not named as the source: opened over its own settings window, the panel
    // gets an empty name and, through that, an empty icon.
    if (app && app->identifier != m_platform.workspace().ownIdentifier())
        name = app->localizedName.value_or(QString());
    m_vm->setSourceAppName(name);
    m_vm->setSourceAppIcon(!name.isEmpty() && !app->icon.isNull() ? app->icon.pixmap(32, 32).toImage() : QImage());

    // The height is settled before place(), so the position is worked out for the panel's final
    // size.
    resizeForMode(false);
    // Without a known caret the anchor is a rectangle of zero size at the mouse: a pointer at
    // (400, 300) gives (400, 300, 0, 0).
    const QRectF anchor = m_context && m_context->caretRect
                              ? *m_context->caretRect
                              : QRectF(m_platform.screens().mouseLocation(), QSizeF(0, 0));
    m_panel->place(anchor);
    m_vm->requestFocus();
}

void AppDelegate::resizeForMode(bool keepTop)
{
    // The panel keeps its top edge whenever its height changes; when it is
    // about to be placed (keepTop false) the placement decides the position.
    Q_UNUSED(keepTop);
    // Reply mode needs 505, every other mode 375. Switching from rewrite to reply therefore grows
    // the panel by 130, while a call that finds the height already right does nothing.
    const int target = m_vm->mode() == ChatViewModel::Mode::reply ? replyHeight : rewriteHeight;
    if (m_panel->panelHeight() != target)
        m_panel->setPanelHeight(target);
}

void AppDelegate::closePanel()
{
    // Running work is stopped before hiding, so no answer goes on being produced for a panel
    // nobody sees. The panel object is kept for the next opening.
    m_vm->stop();
    m_vm->cancelExplanation();
    m_panel->hide();
}

void AppDelegate::useResult(const QString &text)
{
    if (m_permission->pastesByHand()) {
        // Varnelo cannot type here: the result goes on the clipboard and the
        // panel stays to say so, until the user closes it.
        m_paster->copyForHand(text);
        m_vm->setNotice(QStringLiteral("Copied \u2014 press ") + m_platform.terms().pasteShortcut);
        return;
    }
    // Hidden first, so the keyboard focus can go back to the application before the paste is sent
    // there. The target is the one captured at opening, not whatever is in front now.
    m_panel->hide();
    m_paster->deliver(text, m_context ? m_context->app : std::nullopt);
}

QWindow *AppDelegate::settingsWindow() const
{
    return m_settingsWindow ? m_settingsWindow->window() : nullptr;
}

QWindow *AppDelegate::signInWindow() const
{
    return m_signInWindow ? m_signInWindow->window() : nullptr;
}

bool AppDelegate::isStatusTimerActive() const
{
    return m_statusTimer->isActive();
}

void AppDelegate::hideSettingsWindow()
{
    if (m_settingsWindow)
        m_settingsWindow->hide();
}

void AppDelegate::openSettingsWindow(std::optional<SettingsPage::Value> page)
{
    // The requested page is dropped when signed out; the sign-in window takes the place of the
    // settings for every caller.
    if (signedOut()) {
        showSignIn();
        return;
    }
    // Built afresh on every opening: the window closes the previous one.
    if (!m_settingsWindow)
        m_settingsWindow = new SettingsWindow(services(), this);
    m_settingsWindow->open(page);
}

void AppDelegate::showSignIn()
{
    // The panel and settings make way first, so sign-in does not compete with windows that need an
    // account.
    closePanel();
    hideSettingsWindow();
    // Built once; every opening starts with fresh content.
    if (!m_signInWindow)
        m_signInWindow = new SignInWindow(services(), this);
    m_signInWindow->open();
}

void AppDelegate::setUpStatusItem()
{
    const QList<Config::Choice> &choices = Config::choices();
    // The tray item is given the number of choices, so choiceItems[i] pairs with choices[i] in the
    // loop below.
    m_statusItem = new TrayItem(Bundle::version().isEmpty() ? QStringLiteral("?") : Bundle::version(),
                                int(choices.size()), this);
    TrayItem &item = *m_statusItem;
    for (int i = 0; i < choices.size(); ++i) {
        QAction *choice = item.choiceItems[i];
        // The id travels with the action: the click handler and refreshMenu() find the matching
        // row by it and not by position.
        choice->setData(choices[i].id);
        connect(choice, &QAction::triggered, this, [this, choice] { selectChoice(choice->data().toString()); });
    }
    connect(item.updateItem, &QAction::triggered, this, &AppDelegate::checkUpdates);
    connect(item.signInItem, &QAction::triggered, this, &AppDelegate::showSignIn);
    connect(item.openItem, &QAction::triggered, this, &AppDelegate::menuOpen);
    connect(item.settingsItem, &QAction::triggered, this, [this] { openSettingsWindow(); });
    connect(item.helpItem, &QAction::triggered, this, [this] { openSettingsWindow(SettingsPage::help); });
    connect(item.loginItem, &QAction::triggered, this, &AppDelegate::toggleLogin);
    connect(item.axItem, &QAction::triggered, this, &AppDelegate::openAXSettings);
    connect(item.quitItem, &QAction::triggered, this, &AppDelegate::quit);
    connect(&item, &TrayItem::menuNeedsUpdate, this, &AppDelegate::refreshMenu);
    // One signal serves every tray message, so m_updatePage tells them apart: it holds the page of
    // the last update outcome and is empty after a plain notice, which makes the click do nothing.
    connect(item.icon(), &QSystemTrayIcon::messageClicked, this, [this] {
        if (m_updatePage.isValid())
            m_platform.workspace().openURL(m_updatePage);
    });
    item.show();
    refreshMenu();
}

// Sets each item from the current state and keeps none of its own, so it can be called at any time
// once the tray item exists. It also runs whenever the menu asks for an update.
void AppDelegate::refreshMenu()
{
    TrayItem &item = *m_statusItem;
    const bool out = signedOut();
    item.signInItem->setVisible(out);
    item.openItem->setVisible(!out);
    const bool accountOnly = Config::accountOnly();
    item.modelItem->setVisible(!accountOnly);
    for (QAction *choice : item.choiceItems)
        choice->setVisible(!accountOnly);
    // Only the signed-out text is set here. The connection text is left to refreshStatus(), which
    // knows it only after a check.
    if (out)
        item.serverItem->setText(QStringLiteral("Not signed in"));
    for (QAction *choice : item.choiceItems) {
        for (const Config::Choice &row : Config::choices()) {
            if (row.id != choice->data().toString())
                continue;
            // The label and the mark both come from Config, so a change made in the settings
            // window shows here too.
            choice->setText(Config::choiceLabel(row.provider, row.geminiModel));
            choice->setChecked(Config::isSelected(row.provider, row.geminiModel));
        }
    }
    // An unsupported login item is hidden, and toggleLogin() tests for the same status before it
    // acts.
    const LoginItem::Status login = m_platform.loginItem().status();
    item.loginItem->setVisible(login != LoginItem::Status::unsupported);
    item.loginItem->setChecked(login == LoginItem::Status::enabled);
    item.axItem->setVisible(!m_permission->isPermitted());
    item.updateItem->setVisible(!Config::isSandboxed());
}

void AppDelegate::refreshStatus()
{
    if (signedOut()) {
        m_statusItem->serverItem->setText(QStringLiteral("Not signed in"));
        // Signed out is shown with the normal face: the warning face is kept for a backend that
        // does not answer.
        m_statusItem->setFace(TrayItem::Face::mark);
        return;
    }
    // The result comes later through the signal, where the model's online flag, the menu text and
    // the tray face are updated together. Until then the previous status stays visible. The check
    // deletes itself after its single report.
    ConnectionCheck *check = Backends::checkCurrent(this);
    connect(check, &ConnectionCheck::finished, this, [this, check](bool online) {
        check->deleteLater();
        m_vm->setServerOnline(online);
        const QString name = Config::statusName(Config::currentProvider());
        m_statusItem->serverItem->setText(online ? QStringLiteral("\u25CF ") + name + QStringLiteral(": ready")
                                                 : QStringLiteral("\u25CB ") + name
                                                       + QStringLiteral(": not connected"));
        m_statusItem->setFace(online ? TrayItem::Face::mark : TrayItem::Face::warning);
    });
}

void AppDelegate::selectChoice(const QString &choiceID)
{
    // An id that matches no row falls through the loop and changes nothing.
    for (const Config::Choice &row : Config::choices()) {
        if (row.id == choiceID) {
            // The panel is hidden: a choice not kept is said beside the tray.
            if (const auto error = m_vm->selectChoice(row.provider, row.geminiModel))
                showNotice(error->description());
            // Refreshed after a failure as well, so the mark goes back to the choice Config really
            // holds instead of staying on the clicked one.
            refreshMenu();
            return;
        }
    }
}

void AppDelegate::toggleLogin()
{
    LoginItem &login = m_platform.loginItem();
    if (login.status() != LoginItem::Status::unsupported) {
        // The action is chosen from the platform's status, not from the menu's check mark: enabled
        // is unregistered, and any other supported status is registered. An empty result means
        // success.
        const std::optional<QString> error =
            login.status() == LoginItem::Status::enabled ? login.unregisterItem() : login.registerItem();
        if (error)
            logLine(QStringLiteral("Login item error: ") + *error);
    }
    // Reads the status again, so a failed change does not leave a wrong check mark.
    refreshMenu();
}

void AppDelegate::checkUpdates()
{
    // The settings window reaches this through its services too, so hiding the menu item alone
    // would not be enough.
    if (Config::isSandboxed())
        return;
    m_updates.checkUpdates();
}

void AppDelegate::showUpdateOutcome(const QString &message, const QUrl &page)
{
    m_statusItem->showNotice(message);
    // Replaces the page of an earlier outcome, so a click opens the one belonging to the latest
    // message. An invalid URL opens nothing.
    m_updatePage = page;
}

void AppDelegate::showNotice(const QString &message)
{
    logLine(message);
    m_statusItem->showNotice(message);
    m_updatePage = QUrl(); // a click on this one opens nothing
}

void AppDelegate::openAXSettings()
{
    // Where the permission window's button does the work itself (GNOME: it
    // turns the extension on), the menu item shows the window, which says
    // what the button does and what came of it.
    if (m_permission->texts().defaultStaysOpen) {
        m_permissionModel->show();
        return;
    }
    m_permission->openAccessibilityPane();
}

void AppDelegate::quit()
{
    // Set before the test, so that a paste still under way finds it when it reports delivery and
    // ends the program from the constructor's handler. With no paste running, the signal goes out
    // at once.
    m_quitting = true;
    if (!m_paster->isDelivering())
        emit terminated();
}
