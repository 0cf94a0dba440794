#pragma once

#include "EventMonitor.h"
#include "KWinTapMechanism.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class KGlobalAccelShortcut;

// The hotkey's key taps on KWin. KWin lets no client watch the keyboard; how
// a lone Control tap reaches Varnelo depends on the KWin (see
// KWinTapMechanism), chosen when the source starts:
//
// On KWin 6, a global shortcut in kglobalaccel whose key is Control alone
// (KGlobalAccelShortcut): each press it reports is one tap. It shows in
// System Settings › Shortcuts while Varnelo runs.
//
// On KWin 5, KWin calls a D-Bus method for a lone press of a modifier, per
// its kwinrc group [ModifierOnlyShortcuts] (the Meta key opens the launcher
// that way). While started, this offers the method on the session bus (service
// org.varnelo.Varnelo, /Taps, org.varnelo.Taps.tap), adds the entry
// "Control=org.varnelo.Varnelo,/Taps,org.varnelo.Taps,tap" to that group
// and has KWin read its configuration again. Each call is one tap of either
// Control key, delivered as a Control press and release (flags-changed
// events with the `command` flag, then none). KWin calls only when Control
// went down and up with nothing else pressed; it does not say how long the
// key was held.
//
// kwinrc is edited as text (see KWinConfigText), and `stop` (also run on
// destruction) puts the file back as it was: byte for byte when nothing else
// changed it meanwhile, else without Varnelo's line. An entry of the user's
// own for Control is left alone: nothing is added and `status` says so. An
// entry of Varnelo's left behind by a copy that did not quit is taken over.
// The same goes for a shortcut of the user's on Control alone in
// kglobalaccel: it stays, and Varnelo sees no taps.
//
// The events go to the local monitors while one of Varnelo's own windows has
// the keyboard (`ownWindowFocused`), otherwise to the global ones.
class KWinTapSource : public QObject, public EventMonitor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.varnelo.Taps")
public:
    enum class State { stopped, bound, userBindsControl, failed };
    Q_ENUM(State)

    static constexpr auto service = "org.varnelo.Varnelo";
    static constexpr auto group = "ModifierOnlyShortcuts";
    static constexpr auto key = "Control";
    static constexpr auto value = "org.varnelo.Varnelo,/Taps,org.varnelo.Taps,tap";

    using Chooser = std::function<KWinTapMechanism::Kind(const QDBusConnection &)>;

    // `configPath`: KWin's kwinrc (by default in the user's configuration
    // folder); `chooser` picks the mechanism when the source starts (by
    // default from what the KWin on `bus` offers).
    KWinTapSource(std::function<bool()> ownWindowFocused, QString configPath = QString(),
                  QDBusConnection bus = QDBusConnection::sessionBus(), Chooser chooser = {},
                  QObject *parent = nullptr);
    ~KWinTapSource() override;

    void start();
    void stop();

    State state() const { return m_state; }
    // The mechanism in use; absent before the source started.
    std::optional<KWinTapMechanism::Kind> mechanism() const { return m_mechanism; }
    QString status() const;
    QString configPath() const { return m_path; }
    // The mechanism this KWin calls for, in a sentence, for a program that
    // watches no keys itself (`varnelo diagnose`): whether a running
    // Varnelo's entry or shortcut is in place.
    static std::pair<bool, QString> describeRunning(const QDBusConnection &bus, const QString &configPath = QString());

    std::optional<Token> addGlobalMonitor(quint64 mask, QObject *context, Handler handler) override;
    std::optional<Token> addLocalMonitor(quint64 mask, QObject *context, Handler handler) override;
    void removeMonitor(Token token) override;
    void reportTap() override;

public Q_SLOTS:
    // KWin's call for a lone Control press.
    Q_SCRIPTABLE void tap();

private:
    struct Monitor
    {
        Token token;
        bool global;
        quint64 mask;
        QPointer<QObject> context;
        Handler handler;
    };

    std::optional<Token> add(bool global, quint64 mask, QObject *context, Handler handler);
    void startEntry();
    void startShortcut();
    void deliver(const QList<InputEvent> &events);
    bool writeConfig(const std::optional<QByteArray> &text);
    void reconfigureKWin();

    std::function<bool()> m_ownWindowFocused;
    QString m_path;
    QDBusConnection m_bus;
    Chooser m_chooser;
    std::optional<KWinTapMechanism::Kind> m_mechanism;
    std::unique_ptr<KGlobalAccelShortcut> m_shortcut;
    QList<Monitor> m_monitors;
    Token m_nextToken = 1;
    State m_state = State::stopped;
    QString m_userEntry;
    // The file before Varnelo's entry went in (absent: there was none), and
    // with it.
    std::optional<QByteArray> m_original;
    QByteArray m_written;
    bool m_addedGroup = false;
};
