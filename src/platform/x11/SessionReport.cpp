/*
 * Gathers what the platform says about permissions, the frontmost application and the session, and
 * turns it into lines of text. describe() fills the fields along one of two routes, depending on
 * whether the platform is the X11 one. toText() reads only those fields, so a report keeps the
 * state of the moment it was made.
 */
#include "SessionReport.h"

#include "DesktopAccessibilityTrust.h"
#include "Trust.h"
#include "Workspace.h"
#include "X11Platform.h"

SessionReport SessionReport::describe(Platform &platform)
{
    SessionReport report;
    report.permitted = platform.trust().isProcessTrusted();
    report.canPostEvents = platform.trust().canPostEvents();
    report.frontmost = platform.workspace().frontmostApplication();
    // The cast gives null for any other platform, and then the two accessibility fields keep their
    // initial values.
    if (auto *x11 = dynamic_cast<X11Platform *>(&platform)) {
        report.sessionKind = QStringLiteral("x11");
        report.accessibilityBusEnabled = x11->desktopTrust().isAccessibilityBusEnabled();
        report.applicationsNeedRestart = x11->desktopTrust().needsApplicationRestart();
        return report;
    }
    // Either variable is enough: with XDG_SESSION_TYPE unset and WAYLAND_DISPLAY set to wayland-0,
    // the session still counts as wayland.
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    report.sessionKind = wayland ? QStringLiteral("wayland") : QStringLiteral("none");
    report.unavailableReason = X11Platform::unavailableReason();
    // The platform's own reason goes first. Without this fallback an empty reason would drop the
    // note line from the text.
    if (report.unavailableReason.isEmpty())
        report.unavailableReason = QStringLiteral("The X11 display could not be opened. The hotkey, reading the "
                                                  "selection and pasting are off.");
    return report;
}

QString SessionReport::toText() const
{
    const auto yesNo = [](bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); };
    QStringList lines;
    lines << QStringLiteral("session: %1").arg(sessionKind);
    if (!unavailableReason.isEmpty())
        lines << QStringLiteral("note: %1").arg(unavailableReason);
    lines << QStringLiteral("permitted: %1").arg(yesNo(permitted));
    lines << QStringLiteral("synthetic keystrokes: %1").arg(yesNo(canPostEvents));
    lines << QStringLiteral("accessibility bus enabled: %1").arg(yesNo(accessibilityBusEnabled));
    if (applicationsNeedRestart)
        lines << QStringLiteral("note: applications started before the accessibility bus was enabled must be "
                                "restarted to be readable");
    // An application without an identifier is still listed: process 42 gives "frontmost: unknown
    // (pid 42)".
    if (frontmost)
        lines << QStringLiteral("frontmost: %1 (pid %2)")
                     .arg(frontmost->identifier.value_or(QStringLiteral("unknown")))
                     .arg(frontmost->processId);
    else
        lines << QStringLiteral("frontmost: none");
    return lines.join(QLatin1Char('\n'));
}
