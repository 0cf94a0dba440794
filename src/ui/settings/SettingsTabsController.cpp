/*
 * Holds the settings window's tabs, one view per page, and tells the pages when they come on
 * screen or the window goes away. The account-only flag is read once, at construction, and decides
 * both the set of tabs and the size of the account page. A selection and the showing of the window
 * both end in pageAppeared(), which acts only while the window is shown; hiding it stops the help
 * polling and commits the keys of every view. The current index stays within the tab list, because
 * the constructor and select() admit no other value.
 */
#include "SettingsTabsController.h"

#include "BillingViewModel.h"
#include "Config.h"
#include "HelpViewModel.h"
#include "SettingsStore.h"
#include "SettingsView.h"

#include <algorithm>

SettingsTabsController::SettingsTabsController(std::optional<SettingsPage::Value> page, SettingsServices services,
                                               QObject *parent)
    : QObject(parent)
    , m_accountOnly(Config::accountOnly())
    , m_help(new HelpViewModel(services, this))
{
    if (services.account)
        m_billing = new BillingViewModel(*services.account, this);
    if (m_accountOnly) {
        addTab(SettingsPage::account, QStringLiteral("Account"), QStringLiteral("person.crop.circle"), services);
        addTab(SettingsPage::billing, QStringLiteral("Billing"), QStringLiteral("creditcard"), services);
    } else {
        addTab(SettingsPage::account, QStringLiteral("AI"), QStringLiteral("cpu"), services);
    }
    addTab(SettingsPage::general, QStringLiteral("General"), QStringLiteral("gearshape"), services);
    addTab(SettingsPage::help, QStringLiteral("Help"), QStringLiteral("questionmark.circle"), services);

    // A page given by the caller wins over the remembered one. No signal is sent and no page is
    // told it appeared here; that waits for setShown(true).
    const qint64 n = page ? qint64(*page)
                          : SettingsStore::shared().integer(Config::Key::settingsTab).value_or(0);
    m_current = indexFor(identifiers(), n);
}

SettingsTabsController::~SettingsTabsController() = default;

void SettingsTabsController::addTab(SettingsPage::Value page, const QString &label, const QString &symbol,
                                    const SettingsServices &services)
{
    // The view is a child of this controller, so the raw pointer kept in the tab lives as long as
    // the list that holds it.
    m_tabs.append(Tab{label, symbol, page, new SettingsView(page, services, this)});
}

QSize SettingsTabsController::sizeOf(SettingsPage::Value page, bool accountOnly)
{
    switch (page) {
    case SettingsPage::account:
        return accountOnly ? QSize(500, 470) : QSize(500, 440);
    case SettingsPage::billing:
        return {500, 520};
    case SettingsPage::general:
        return {500, 560};
    case SettingsPage::help:
        return {500, 580};
    }
    // Reached only by a value outside the enumeration; with no default case, a compiler can warn
    // when a new page lacks a size.
    return {500, 470};
}

int SettingsTabsController::indexFor(const QStringList &identifiers, qint64 n)
{
    // Page numbers are not tab positions. Without the billing tab the identifiers are "0", "2" and
    // "3", so a remembered 2 gives index 1, while a remembered 1 is not found and gives the first
    // tab.
    const qsizetype index = identifiers.indexOf(QString::number(n));
    return index < 0 ? 0 : int(index);
}

QStringList SettingsTabsController::identifiers() const
{
    QStringList ids;
    for (const Tab &tab : m_tabs)
        ids.append(QString::number(int(tab.page)));
    return ids;
}

QVariantList SettingsTabsController::tabs() const
{
    QVariantList list;
    for (const Tab &tab : m_tabs) {
        list.append(QVariantMap{{QStringLiteral("label"), tab.label},
                                {QStringLiteral("symbol"), tab.symbol},
                                {QStringLiteral("identifier"), QString::number(int(tab.page))}});
    }
    return list;
}

SettingsView *SettingsTabsController::currentView() const
{
    return viewAt(m_current);
}

SettingsView *SettingsTabsController::viewAt(int index) const
{
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index).view : nullptr;
}

QString SettingsTabsController::title() const
{
    return m_current >= 0 && m_current < m_tabs.size() ? m_tabs.at(m_current).label : QStringLiteral("Settings");
}

QSize SettingsTabsController::pageSize() const
{
    const SettingsPage::Value page = m_current < m_tabs.size() ? m_tabs.at(m_current).page : SettingsPage::account;
    // The fixed size is the starting point; on the AI page a positive content height replaces its
    // 440, up to tallestAIPage, and a height of 0 or less leaves it.
    QSize size = sizeOf(page, m_accountOnly);
    // The AI page shows one backend's rows at a time; its window fits them
    // rather than leaving the room the tallest would need.
    if (page == SettingsPage::account && !m_accountOnly && m_contentHeight > 0)
        size.setHeight(std::min(m_contentHeight, tallestAIPage));
    return size;
}

void SettingsTabsController::setContentHeight(int height)
{
    if (height == m_contentHeight)
        return;
    m_contentHeight = height;
    emit pageSizeChanged();
}

void SettingsTabsController::select(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    // The identifier is the page number written in decimal, so it always parses.
    // Only the window remembers this, for its next opening: when the store
    // cannot keep it, the window opens on its first tab and nothing the user
    // chose is lost, so it is no reason to interrupt with a sentence. A change
    // the user makes on the page reports the same fault in the page's line.
    [[maybe_unused]] const auto notKept =
        SettingsStore::shared().setInteger(Config::Key::settingsTab, qint64(m_tabs.at(index).page));
    if (index == m_current)
        return;
    // The index changes before the signals, so a listener that reads the title, view or size gets
    // the new tab's. The size is announced too because it depends on the page.
    m_current = index;
    emit currentIndexChanged();
    emit pageSizeChanged();
    pageAppeared();
}

QObject *SettingsTabsController::billingObject() const
{
    return m_billing;
}

void SettingsTabsController::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    // Must be set before pageAppeared(), which returns at once while this flag is false.
    m_shown = shown;
    if (shown) {
        pageAppeared();
    } else {
        m_help->setActive(false);
        closed();
    }
}

void SettingsTabsController::closed()
{
    // Goes through every tab, not just the current one, since keys may have been edited on a page
    // the user has since left.
    for (const Tab &tab : std::as_const(m_tabs))
        tab.view->commitKeys();
}

void SettingsTabsController::pageAppeared()
{
    // A tab selected while the window is hidden starts no polling or loading; setShown(true) comes
    // back here for whichever tab is then current.
    if (!m_shown)
        return;
    const SettingsPage::Value page = m_tabs.at(m_current).page;
    // Called for every page, not only Help, so that moving to another tab also stops the
    // permission timer.
    m_help->setActive(page == SettingsPage::help);
    if (page == SettingsPage::billing && m_billing)
        m_billing->load();
    m_tabs.at(m_current).view->appeared();
}
