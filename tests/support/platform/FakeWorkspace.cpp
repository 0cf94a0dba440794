/*
 * Records activations and opened URLs; switchTo() called directly changes the frontmost
 * application without entering it in activated().
 */
#include "FakeWorkspace.h"

QList<RunningApp> FakeWorkspace::runningApplications(const QString &identifier) const
{
    QList<RunningApp> result;
    for (const auto &app : m_running) {
        // An application without an identifier matches an empty one.
        if (app.identifier.value_or(QString()) == identifier)
            result << app;
    }
    return result;
}

void FakeWorkspace::activate(const RunningApp &app)
{
    m_activated << app;
    switchTo(app);
}

bool FakeWorkspace::openURL(const QUrl &url)
{
    m_opened << url;
    return true;
}

void FakeWorkspace::switchTo(const RunningApp &app)
{
    // Set before the signal, so a directly connected slot already reads the new application.
    m_frontmost = app;
    emit applicationActivated(app);
}
