#include "TrayItem.h"

#include "TrayIcons.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

// How long a notice stays beside the icon.
constexpr int noticeMs = 15000;

} // namespace

TrayItem::TrayItem(const QString &version, int choiceCount, QObject *parent)
    : QObject(parent), m_menu(new QMenu), m_icon(new QSystemTrayIcon(this))
{
    const auto item = [this](const QString &title, bool enabled = true) {
        QAction *action = m_menu->addAction(title);
        action->setEnabled(enabled);
        return action;
    };
    versionItem = item(QStringLiteral("Varnelo ") + version, false);
    updateItem = item(QStringLiteral("Check for Updates\u2026"));
    signInItem = item(QStringLiteral("Sign In\u2026"));
    // The hotkey on this desktop is a double tap of Control.
    openItem = item(QStringLiteral("Open Varnelo   (Ctrl Ctrl)"));
    modelItem = item(QStringLiteral("AI:"), false);
    for (int i = 0; i < choiceCount; ++i) {
        QAction *choice = item(QString());
        choice->setCheckable(true);
        choiceItems << choice;
    }
    serverItem = item(QStringLiteral("Server: check korchi\u2026"), false);
    m_menu->addSeparator();
    settingsItem = item(QStringLiteral("Settings\u2026"));
    settingsItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    helpItem = item(QStringLiteral("How to Use Varnelo"));
    loginItem = item(QStringLiteral("Launch at Login"));
    loginItem->setCheckable(true);
    axItem = item(QStringLiteral("\u26A0\uFE0E Grant Accessibility permission\u2026"));
    m_menu->addSeparator();
    quitItem = item(QStringLiteral("Quit"));
    quitItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));

    connect(m_menu, &QMenu::aboutToShow, this, &TrayItem::menuNeedsUpdate);
    m_icon->setContextMenu(m_menu);
    // On Linux trays a left click is the usual way in; the tray shows the
    // menu on a right click by itself, Varnelo shows the same menu on a left
    // one, where the pointer is.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && !m_menu->isVisible())
            m_menu->popup(QCursor::pos());
    });
    m_icon->setIcon(TrayIcons::mark());
    m_icon->setToolTip(QStringLiteral("Varnelo"));
}

TrayItem::~TrayItem()
{
    delete m_menu;
}

void TrayItem::show()
{
    m_icon->show();
}

void TrayItem::showNotice(const QString &message)
{
    m_notice = message;
    m_icon->showMessage(QStringLiteral("Varnelo"), message, TrayIcons::mark(), noticeMs);
}

void TrayItem::setFace(Face face)
{
    // The status is checked every 20 seconds and at every opening of the
    // panel: an unchanged face leaves the tray alone (a new icon makes the
    // tray redraw it, or fetch it again over D-Bus).
    if (face == m_face)
        return;
    m_face = face;
    if (face == Face::mark) {
        m_icon->setIcon(TrayIcons::mark());
        m_icon->setToolTip(QStringLiteral("Varnelo"));
    } else {
        m_icon->setIcon(TrayIcons::warning());
        m_icon->setToolTip(QStringLiteral("Varnelo: not connected"));
    }
}
