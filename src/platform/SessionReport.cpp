/*
 * Gathers the platform's answers into a plain value and turns that value into text. describe()
 * does all the asking and toText() reads only the stored fields, so the text shows the session as
 * it was when describe() ran, even if the permission or the front application has changed since.
 */
#include "SessionReport.h"

#include "Platform.h"
#include "Trust.h"
#include "Workspace.h"

#include <QStringList>

SessionReport SessionReport::describe(Platform &platform)
{
    SessionReport report;
    report.sessionKind = platform.sessionKind();
    report.unavailableReason = platform.unavailableReason();
    report.compositor = platform.compositor();
    report.capabilities = platform.capabilities();
    report.permitted = platform.trust().isProcessTrusted();
    report.canPostEvents = platform.trust().canPostEvents();
    report.applicationsNeedRestart = platform.trust().applicationsNeedRestart();
    report.frontmost = platform.workspace().frontmostApplication();
    return report;
}

QString SessionReport::toText() const
{
    const auto yesNo = [](bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); };
    QStringList lines;
    lines << QStringLiteral("session: %1").arg(sessionKind);
    if (!compositor.isEmpty())
        lines << QStringLiteral("compositor: %1").arg(compositor);
    if (!unavailableReason.isEmpty())
        lines << QStringLiteral("note: %1").arg(unavailableReason);
    // Passing the three values in one arg() call keeps a "%1" inside a name or detail from being
    // replaced. An available capability X with detail Y gives "X: yes. Y".
    for (const Capability &capability : capabilities)
        lines << QStringLiteral("%1: %2. %3").arg(capability.name, yesNo(capability.available), capability.detail);
    lines << QStringLiteral("permitted: %1").arg(yesNo(permitted));
    lines << QStringLiteral("synthetic keystrokes: %1").arg(yesNo(canPostEvents));
    if (applicationsNeedRestart)
        lines << QStringLiteral("note: applications started before Varnelo was permitted must be restarted to be "
                                "readable");
    // An application without an identifier is still listed: process 42 gives "frontmost: unknown
    // (pid 42)".
    if (frontmost)
        lines << QStringLiteral("frontmost: %1 (pid %2)")
                     .arg(frontmost->identifier.value_or(QStringLiteral("unknown")))
                     .arg(frontmost->processId);
    else
        lines << QStringLiteral("frontmost: none");
    // Joining leaves no newline after the last line.
    return lines.join(QLatin1Char('\n'));
}
