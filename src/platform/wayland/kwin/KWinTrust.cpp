#include "KWinTrust.h"

KWinTrust::KWinTrust(bool fakeInput, QString program, QObject *parent)
    : DesktopAccessibilityTrust(fakeInput, parent), m_program(std::move(program))
{
}

QString KWinTrust::fakeInputAdvice(const QString &program)
{
    return QStringLiteral(
               "KWin lets a program type into other windows only when an installed desktop file names that program "
               "by its full path in Exec and lists org_kde_kwin_fake_input in X-KDE-Wayland-Interfaces, and it "
               "found none for %1. Install Varnelo's package (its menu entry is such a file), or, for a copy of "
               "your own, put a varnelo.desktop with \"Exec=%1\" and that line in ~/.local/share/applications; "
               "then run kbuildsycoca6 (kbuildsycoca5 on Plasma 5) and start Varnelo again.")
        .arg(program);
}

PermissionTexts KWinTrust::permissionTexts() const
{
    if (canPostEvents())
        return DesktopAccessibilityTrust::permissionTexts();
    return {
        QStringLiteral("Varnelo cannot paste here"),
        QStringLiteral("KWin does not let this Varnelo type"),
        fakeInputAdvice(m_program),
        QStringLiteral("Until then Use copies the result, and you paste it with Ctrl+V. Accessibility settings do not "
                       "change this."),
        QStringLiteral("Quit Varnelo"),
        QString(),
        QStringLiteral("OK"),
    };
}

void KWinTrust::openSettingsPane()
{
    if (canPostEvents())
        DesktopAccessibilityTrust::openSettingsPane();
}
