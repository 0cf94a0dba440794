#pragma once

#include "SettingsPage.h"
#include "SettingsServices.h"

#include <QObject>

#include <memory>
#include <optional>

class QQmlEngine;
class QQuickView;
class SettingsTabsController;

// The settings window (an EditableWindow). Every opening builds it afresh (closing the previous
// one), so each tab starts from the settings as they are now. Its title is
// the selected tab's label and its size the selected page's.
class SettingsWindow : public QObject
{
    Q_OBJECT

public:
    // Height of the tab toolbar above the page.
    static constexpr int toolbarHeight = 58;

    explicit SettingsWindow(SettingsServices services, QObject *parent = nullptr);
    ~SettingsWindow() override;

    // Opens on `page`, or on the tab selected last; centred, in front, active.
    void open(std::optional<SettingsPage::Value> page = std::nullopt);
    void hide();
    bool isVisible() const;

    // The window and its tabs while it exists (for tests and screenshots).
    QQuickView *window() const { return m_view.get(); }
    SettingsTabsController *controller() const { return m_controller.get(); }

private:
    void close();
    void followPage();

    SettingsServices m_services;
    std::unique_ptr<SettingsTabsController> m_controller;
    std::unique_ptr<QQuickView> m_view;
};
