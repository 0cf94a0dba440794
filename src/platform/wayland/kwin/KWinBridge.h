#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QTemporaryFile;

// Varnelo's line to KWin, which tells a Wayland client nothing about other
// windows and places none of its windows for it. A KWin script of Varnelo's
// own, loaded over KWin's D-Bus scripting interface, reports to this object
// (on the session bus under the connection's unique name, path /Bridge):
//
//   {"kind": "active", "window": W or null}    the active window changed,
//                                              or moved, or changed its size
//   {"kind": "windows", "windows": [W...]}     the windows, after one came,
//                                              went, moved or changed its size
//   {"kind": "own", "window": W}               a window of this process
//                                              appeared or changed its caption
//
// where W is {"id", "pid", "resourceClass", "caption", "frame": [x, y, w, h],
// "buffer": [x, y, w, h], "keepAbove"} in KWin's logical desktop coordinates (Qt's desktop
// coordinates on Wayland). "buffer" is the window's surface, from whose corner
// toolkits measure what they report over the accessibility bus.
//
// The other way, the script keeps one call of nextCommand waiting, which is
// answered with the next command `send` queued (an empty object now and then
// keeps the call from timing out). Commands are objects:
//
//   {"place": {"id", "x", "y", "width", "height", "activate": bool}}
//        makes the window a panel (no border, above the others, on every
//        desktop, not in the task bar) at that place
//   {"move": {"id", "x", "y"}}                moves the window, same size
//   {"activate": "id"}                       gives the window the keyboard
//
// The script is unloaded when the bridge stops or is destroyed: Varnelo
// leaves nothing in KWin.
class KWinBridge : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.varnelo.KWinBridge")
public:
    explicit KWinBridge(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~KWinBridge() override;

    // Loads and runs the script and waits, at most `waitMs`, for its first
    // report of the active window. False when KWin is not there or did not
    // run the script.
    bool start(int waitMs = 2000);
    void stop();
    bool isRunning() const { return !m_scriptName.isEmpty(); }

    void send(const QJsonObject &command);

    // The last reports; empty before the first.
    QJsonObject activeWindow() const { return m_active; }
    QJsonArray windows() const { return m_windows; }

    // The script's text for the given D-Bus service and own process.
    static QString script(const QString &service, qint64 ownPid);

    // What KWin's D-Bus interface answers, for `varnelo diagnose`.
    static bool kwinReachable(const QDBusConnection &bus);

public Q_SLOTS:
    Q_SCRIPTABLE void report(const QString &json);
    Q_SCRIPTABLE QString nextCommand();

signals:
    void activeWindowChanged(const QJsonObject &window);
    void windowsChanged(const QJsonArray &windows);
    void ownWindowReported(const QJsonObject &window);

private:
    void answer(const QDBusMessage &call, const QJsonObject &command);

    QDBusConnection m_bus;
    std::unique_ptr<QTemporaryFile> m_file;
    QString m_scriptName;
    QList<QJsonObject> m_queue;
    QList<QDBusMessage> m_waiting;
    QTimer m_keepAlive;
    QJsonObject m_active;
    QJsonArray m_windows;
    bool m_activeReported = false;
};
