#pragma once

#include "DesktopAccessibilityTrust.h"

#include <QString>

// The permission on KDE Plasma on Wayland. Reading other applications needs
// the accessibility bus, as elsewhere; typing Ctrl+V needs KDE's fake input,
// which KWin offers only to a program started from an installed desktop file
// that names it by its absolute path in Exec and lists
// org_kde_kwin_fake_input in X-KDE-Wayland-Interfaces (as the package's
// does). Without it no setting helps: the permission window says which file
// KWin looks for and how to get it, and Use copies the result for the user
// to paste.
class KWinTrust : public DesktopAccessibilityTrust
{
public:
    // `fakeInput`: whether KWin offered fake input to this process;
    // `program`: this process's executable, as KWin sees it.
    KWinTrust(bool fakeInput, QString program, QObject *parent = nullptr);

    bool pastesByHand() const override { return !canPostEvents(); }
    PermissionTexts permissionTexts() const override;
    // Without fake input there is nothing to open: the window goes.
    void openSettingsPane() override;

    // What KWin needs for fake input, in sentences, for the permission
    // window and `varnelo diagnose`.
    static QString fakeInputAdvice(const QString &program);

private:
    QString m_program;
};
