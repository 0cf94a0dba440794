#pragma once

#include "Workspace.h"

#include <QList>
#include <QUrl>

// A workspace whose frontmost application the test sets. Activating an
// application (by the test or by Varnelo) makes it frontmost and announces it.
class FakeWorkspace : public Workspace
{
    Q_OBJECT
public:
    using Workspace::Workspace;

    std::optional<RunningApp> frontmostApplication() const override { return m_frontmost; }
    QList<RunningApp> runningApplications(const QString &identifier) const override;
    void activate(const RunningApp &app) override;
    bool openURL(const QUrl &url) override;
    std::optional<QString> ownIdentifier() const override { return m_ownIdentifier; }

    // Sets the frontmost application without announcing it.
    void setFrontmost(std::optional<RunningApp> app) { m_frontmost = std::move(app); }
    // Another application comes to the front, as when the user clicks into it.
    void switchTo(const RunningApp &app);
    void setRunning(QList<RunningApp> apps) { m_running = std::move(apps); }
    void setOwnIdentifier(std::optional<QString> identifier) { m_ownIdentifier = std::move(identifier); }

    // What Varnelo asked for.
    const QList<RunningApp> &activated() const { return m_activated; }
    const QList<QUrl> &openedURLs() const { return m_opened; }

private:
    std::optional<RunningApp> m_frontmost;
    QList<RunningApp> m_running;
    std::optional<QString> m_ownIdentifier = QStringLiteral("org.varnelo.Varnelo");
    QList<RunningApp> m_activated;
    QList<QUrl> m_opened;
};
