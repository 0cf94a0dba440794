#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class HotkeyMonitor;
class Platform;
class SelectionGrabber;

// "varnelo diagnose": what Varnelo sees of the desktop, for a person
// troubleshooting an application: the session, the permission, the
// application in front and its focus context, and whether the copy fallback
// would be tried. With --hotkey it prints a line for every double tap until
// interrupted. Emits `finished` once with the exit status (1 when there is no
// usable desktop session).
class DiagnoseCommand : public QObject
{
    Q_OBJECT

public:
    explicit DiagnoseCommand(QObject *parent);
    ~DiagnoseCommand() override;

    static bool handles(const QString &command);

    // Throws UsageError for a mistake on the command line.
    void start(const QStringList &args);

signals:
    void finished(int exitStatus);

private:
    void report(bool asJson);
    void watchHotkey();

    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<SelectionGrabber> m_grabber;
    std::unique_ptr<HotkeyMonitor> m_hotkey;
};
