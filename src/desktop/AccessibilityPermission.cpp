/*
 * Answers whether the program may paste and carries out the permission window's actions, nearly
 * all by passing them to the platform's Trust. The sandbox flag, fixed at construction, decides
 * which right is requested and rules out resets. Apart from that flag no state is held here, so
 * each question reaches Trust afresh.
 */
#include "AccessibilityPermission.h"

#include "Config.h"
#include "Platform.h"
#include "SettingsStore.h"
#include "Trust.h"
#include "Workspace.h"

#include <QDebug>

AccessibilityPermission::AccessibilityPermission(Platform &platform, bool sandboxed)
    : m_platform(platform), m_sandboxed(sandboxed)
{
}

AccessibilityPermission::AccessibilityPermission(Platform &platform)
    : AccessibilityPermission(platform, Config::isSandboxed())
{
}

bool AccessibilityPermission::isPermitted() const
{
    // In a sandbox either right is enough. Outside one, being able to post events does not count
    // without process trust.
    const Trust &trust = m_platform.trust();
    return (m_sandboxed && trust.canPostEvents()) || trust.isProcessTrusted();
}

void AccessibilityPermission::requestPermission()
{
    if (m_sandboxed)
        m_platform.trust().requestPostEventAccess();
    else
        m_platform.trust().requestTrust();
}

void AccessibilityPermission::clearStaleEntryOnce()
{
    if (m_sandboxed || m_platform.trust().isProcessTrusted())
        return;
    SettingsStore &store = SettingsStore::shared();
    // A flag that was never stored reads as false, so the first untrusted start goes on to the
    // reset.
    if (store.boolean(Config::Key::axStaleEntryCleared).value_or(false))
        return;
    if (const auto error = store.setBoolean(Config::Key::axStaleEntryCleared, true)) {
        // Nothing here has a window yet, so the sentence goes to the log. The
        // reset waits for a start that can remember it; done now, it would be
        // done again at every start.
        qWarning().noquote() << error->description();
        return;
    }
    resetPermission();
}

void AccessibilityPermission::resetPermission()
{
    if (m_sandboxed)
        return;
    // The reset is made for one identifier, so without one there is nothing to reset.
    const auto identifier = m_platform.workspace().ownIdentifier();
    if (!identifier || identifier->isEmpty())
        return;
    m_platform.trust().resetTrust(*identifier);
}

void AccessibilityPermission::openAccessibilityPane()
{
    m_platform.trust().openSettingsPane();
}

PermissionTexts AccessibilityPermission::texts() const
{
    return m_platform.trust().permissionTexts();
}

void AccessibilityPermission::takeAlternative()
{
    m_platform.trust().takeAlternative();
}

QString AccessibilityPermission::actionOutcome() const
{
    return m_platform.trust().actionOutcome();
}

bool AccessibilityPermission::pastesByHand() const
{
    return m_platform.trust().pastesByHand();
}
