/*
 * Polls the accessibility permission on a timer and passes the page's actions to the permission
 * and workspace services. The timer's own running state is the active flag, and each tick runs
 * refresh(), which signals only when the answer differs from the stored one. Either service may be
 * null: without a permission service the state is untrusted and both permission actions do
 * nothing.
 */
#include "HelpViewModel.h"

#include "AccessibilityPermission.h"
#include "AccountText.h"
#include "Config.h"
#include "SettingsView.h"
#include "WebAddress.h"
#include "Workspace.h"

HelpViewModel::HelpViewModel(SettingsServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    m_trusted = m_services.permission && m_services.permission->isPermitted();
    m_timer.setInterval(trustCheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &HelpViewModel::refresh);
}

bool HelpViewModel::canReset() const
{
    return !m_services.permission || !m_services.permission->texts().resetLabel.isEmpty();
}

QUrl HelpViewModel::guideURL(const QString &accountURL)
{
    QString base = SettingsView::trimmedOfSpacesAndTabs(accountURL);
    if (base.isEmpty())
        base = AccountText::productWebsite;
    // A base that ends in a slash gets "guide" and one that does not gets "/guide", so the slash
    // is neither doubled nor lost.
    const QUrl url(base + (base.endsWith(QLatin1Char('/')) ? QStringLiteral("guide") : QStringLiteral("/guide")),
                   QUrl::StrictMode);
    // Only a web address of its own is opened; anything else is the product's guide.
    if (!WebAddress::isWebPage(url))
        return QUrl(AccountText::productGuide);
    return url;
}

void HelpViewModel::setActive(bool active)
{
    if (active == m_timer.isActive())
        return;
    if (active) {
        // The timer first fires after a full interval, so without this call the page could show a
        // state up to a second old.
        refresh();
        m_timer.start();
    } else {
        m_timer.stop();
    }
    emit activeChanged();
}

void HelpViewModel::refresh()
{
    const bool trusted = m_services.permission && m_services.permission->isPermitted();
    if (trusted == m_trusted)
        return;
    m_trusted = trusted;
    emit trustedChanged();
}

void HelpViewModel::openSettings()
{
    if (!m_services.permission)
        return;
    m_services.permission->requestPermission();
    m_services.permission->openAccessibilityPane();
}

void HelpViewModel::reset()
{
    if (!m_services.permission)
        return;
    m_services.permission->resetPermission();
    m_services.permission->requestPermission();
    m_services.permission->openAccessibilityPane();
}

void HelpViewModel::openGuide()
{
    if (m_services.workspace)
        m_services.workspace->openURL(guideURL(Config::accountURL()));
}
