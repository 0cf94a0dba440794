#pragma once

#include "SettingsPage.h"
#include "HelpViewModel.h"
#include "SettingsServices.h"
#include "SettingsView.h"

#include <QList>
#include <QObject>
#include <QSize>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class BillingViewModel;

// The settings window's tabs, shown as a toolbar of icons over labels:
// "Account" and "Billing" in account-only builds, otherwise "AI"; then
// "General" and "Help". Each tab has its own SettingsView, made (and so
// reading the settings) when the controller is made. The selected tab is
// remembered in "settingsTab"; the window's title and size follow it.
class SettingsTabsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings window")

    // Each: "label", "symbol", "identifier" (the page number as text).
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT FINAL)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE select NOTIFY currentIndexChanged FINAL)
    Q_PROPERTY(SettingsView *currentView READ currentView NOTIFY currentIndexChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY currentIndexChanged FINAL)
    Q_PROPERTY(QSize pageSize READ pageSize NOTIFY pageSizeChanged FINAL)
    // The height of what the selected page shows, as its view lays it out;
    // the AI page of ordinary builds is sized to it.
    Q_PROPERTY(int contentHeight READ contentHeight WRITE setContentHeight NOTIFY pageSizeChanged FINAL)
    Q_PROPERTY(HelpViewModel *help READ help CONSTANT FINAL)
    // The Billing tab's model (BillingViewModel); present in account-only builds.
    Q_PROPERTY(QObject *billing READ billingObject CONSTANT FINAL)

public:
    // `page` given: that page's tab; otherwise the tab stored in "settingsTab".
    SettingsTabsController(std::optional<SettingsPage::Value> page, SettingsServices services,
                           QObject *parent = nullptr);
    ~SettingsTabsController() override;

    // The content size of a page, in points.
    static QSize sizeOf(SettingsPage::Value page, bool accountOnly);
    // The tallest the AI page grows to fit its sections; beyond, it scrolls.
    static constexpr int tallestAIPage = 640;
    // The tab to select among `identifiers` for the number `n`: the first
    // whose identifier is n in decimal, else the first tab.
    static int indexFor(const QStringList &identifiers, qint64 n);

    QVariantList tabs() const;
    int count() const { return int(m_tabs.size()); }
    int currentIndex() const { return m_current; }
    SettingsView *currentView() const;
    SettingsView *viewAt(int index) const;
    QString title() const;
    QSize pageSize() const;
    int contentHeight() const { return m_contentHeight; }
    void setContentHeight(int height);
    HelpViewModel *help() const { return m_help; }
    BillingViewModel *billing() const { return m_billing; }
    QObject *billingObject() const;

    // The window was shown or hidden. A page that is shown starts its task:
    // the AI and Account pages check the backend, the Billing page loads, the
    // Help page watches the permission while it is on screen.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }

    // The window was closed: what was typed and not yet written is written.
    void closed();

    // Selects a tab (clicking it) and remembers it in "settingsTab".
    Q_INVOKABLE void select(int index);

signals:
    void currentIndexChanged();
    void pageSizeChanged();

private:
    struct Tab
    {
        QString label;
        QString symbol;
        SettingsPage::Value page;
        SettingsView *view;
    };

    void addTab(SettingsPage::Value page, const QString &label, const QString &symbol,
                const SettingsServices &services);
    QStringList identifiers() const;

    void pageAppeared();

    QList<Tab> m_tabs;
    int m_current = 0;
    bool m_accountOnly;
    bool m_shown = false;
    int m_contentHeight = 0;
    HelpViewModel *m_help;
    BillingViewModel *m_billing = nullptr;
};
