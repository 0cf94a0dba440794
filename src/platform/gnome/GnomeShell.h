#pragma once

#include "ExtensionSwitch.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <optional>

class QDBusMessage;
class QDBusServiceWatcher;

// Varnelo's GNOME Shell extension (extension/ beside this file), reached
// over its D-Bus interface app.varnelo.Shell on the session bus. The shell
// lets no other program watch the keyboard, type into other windows or place
// windows; the extension does these for Varnelo. The user may turn it off
// and on at any time: `available` follows its bus name.
class GnomeShell : public QObject
{
    Q_OBJECT
public:
    static constexpr auto service = "app.varnelo.Shell";
    static constexpr auto path = "/app/varnelo/Shell";
    static constexpr auto interface = "app.varnelo.Shell";
    // The extension's folder name, as GNOME Shell names extensions.
    static constexpr auto uuid = "shell@varnelo.app";

    // A window as the extension reports it.
    struct Window
    {
        quint64 id = 0; // the shell's id; 0: no window
        qint32 pid = 0;
        QString wmClass;
        bool x11 = false; // an XWayland client, not a Wayland one
        QRect frame;      // on the screen, without the client's shadows
        QRect buffer;     // the client's whole surface on the screen

        // Where the positions the window's application reports over the
        // accessibility bus start: a Wayland client reports them within its
        // surface, an X11 client on the screen.
        QPoint reportedOrigin() const { return x11 ? QPoint() : buffer.topLeft(); }
    };
    // The window in the arguments of ControlTapped or of FocusedWindow's
    // reply; an empty one when they are not of that signature.
    static Window windowFrom(const QDBusMessage &message);

    explicit GnomeShell(QObject *parent = nullptr);

    bool isAvailable() const { return m_available; }
    // What the running shell, the extension folders and `settings` say
    // about the extension now (D-Bus calls with a short timeout). Settings
    // that cannot be read leave their facts at their defaults.
    ExtensionSwitch::Facts extensionFacts(const GnomeSettings &settings) const;
    // The window of the last Control tap.
    const Window &tapped() const { return m_tapped; }
    // The window with the keyboard now, asked with a short timeout. While a
    // tap is handed to its handlers it is the tapped window, which the tap
    // brought: they ask several times as the panel opens, and each round
    // trip to the shell would keep the panel waiting.
    std::optional<Window> focusedWindow() const;

    // Ctrl+V (or Ctrl+C), with Shift for terminals, into the tapped window.
    void paste(quint64 window, bool withShift);
    void copy(quint64 window, bool withShift);
    // Varnelo's own X11 window `xid`: moved so its frame's corner is at
    // `topLeft` and kept above; raised and given the keyboard.
    void placeOwnWindow(quint64 xid, const QPoint &topLeft);
    void activateOwnWindow(quint64 xid);

signals:
    void availableChanged(bool available);
    // A lone left Control tap, and the window that had the keyboard.
    void controlTapped(const GnomeShell::Window &window);

private slots:
    void onControlTapped(const QDBusMessage &message);

private:
    void setAvailable(bool available);
    // Asks the extension for the Control taps, which it sends to Varnelo alone.
    void watchTaps();
    void callAsync(const QString &method, const QVariantList &arguments);

    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_available = false;
    Window m_tapped;
    bool m_deliveringTap = false;
};
