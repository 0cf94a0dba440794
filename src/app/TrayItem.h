#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QSystemTrayIcon;

// Varnelo's permanent presence on the desktop: the tray icon with its menu.
// It only builds the items, in menu order, and shows what it is told; the
// coordinator decides titles, visibility and check marks and connects the
// actions. Without a tray on the desktop the menu still exists and the icon
// simply stays unseen.
class TrayItem : public QObject
{
    Q_OBJECT
public:
    enum class Face { mark, warning };

    // `choiceCount` items are made for the backend choices.
    TrayItem(const QString &version, int choiceCount, QObject *parent = nullptr);
    ~TrayItem() override;

    // Puts the icon into the tray (when the desktop has one).
    void show();

    QMenu *menu() const { return m_menu; }
    QSystemTrayIcon *icon() const { return m_icon; }

    void setFace(Face face);
    Face face() const { return m_face; }

    // A message beside the icon for a while (an update's outcome, a change
    // that was not kept); the last one shown.
    void showNotice(const QString &message);
    QString notice() const { return m_notice; }

    QAction *versionItem;
    QAction *updateItem;
    QAction *signInItem;
    QAction *openItem;
    QAction *modelItem;
    QList<QAction *> choiceItems;
    QAction *serverItem;
    QAction *settingsItem;
    QAction *helpItem;
    QAction *loginItem;
    QAction *axItem;
    QAction *quitItem;

signals:
    // The menu is about to open: bring it up to date now.
    void menuNeedsUpdate();

private:
    QMenu *m_menu;
    QSystemTrayIcon *m_icon;
    Face m_face = Face::mark;
    QString m_notice;
};
