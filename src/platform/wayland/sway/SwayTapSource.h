#pragma once

#include "EventMonitor.h"
#include "MonitorList.h"
#include "SwayIpc.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

// The hotkey's key taps on sway. sway lets no client watch the keyboard, but
// it reports its own key bindings to IPC subscribers, whatever window has
// the keyboard. So, while started, this adds release bindings that run
// nothing ("nop") for a lone Left or Right Control, and for Control together
// with Shift, Alt or Super, and turns each of their binding events into the
// events the hotkey detector reads: a lone Control release becomes a Control
// press and release (flags-changed events with the `command` flag, then none),
// a combination becomes a key-down that makes it forget a first tap. A
// release binding lets the key through to the application.
//
// Bindings the user's configuration already has are left alone: when it binds
// a lone Control release itself, nothing is added and `status` says why. What
// was added is removed on `stop` and on destruction. The events go to the
// local monitors while one of Varnelo's own windows has the keyboard
// (`ownWindowFocused`), otherwise to the global ones. Other events (mouse, other keys)
// are not seen on sway.
class SwayTapSource : public QObject, public EventMonitor
{
    Q_OBJECT
public:
    enum class State { stopped, starting, waitingForDefaultMode, bound, userBindsControl, failed };
    Q_ENUM(State)

    static constexpr auto tapCommand = "nop varnelo-tap";
    static constexpr auto chordCommand = "nop varnelo-chord";

    SwayTapSource(SwayIpc &ipc, std::function<bool()> ownWindowFocused, QObject *parent = nullptr);
    ~SwayTapSource() override;

    // Reads the configuration and adds the bindings (asynchronously: `state`
    // becomes `bound` once sway accepted them).
    void start();
    // Removes the bindings that `start` added, waiting for sway at most a
    // moment, so it also works while the application quits.
    void stop();

    State state() const { return m_state; }
    // A sentence on how the taps are observed, for `varnelo diagnose`.
    QString status() const;
    // The `bindsym` arguments added and not yet removed, e.g. "--release Control_L".
    QStringList addedBindings() const { return m_added; }

    std::optional<Token> addGlobalMonitor(quint64 mask, QObject *context, Handler handler) override;
    std::optional<Token> addLocalMonitor(quint64 mask, QObject *context, Handler handler) override;
    void removeMonitor(Token token) override;
    // A Left Control tap reported from outside (`varnelo tap`).
    void reportTap() override;

    // The events that a binding event of sway stands for; none for bindings
    // that are not Varnelo's.
    static QList<InputEvent> eventsFor(const QJsonObject &bindingEvent);
    // The bindings Varnelo adds: key combination and command.
    static QList<QPair<QString, QString>> bindings();

signals:
    void stateChanged(SwayTapSource::State state);

private:
    std::optional<Token> add(bool global, quint64 mask, QObject *context, Handler handler);
    void setState(State state);
    void readConfiguration();
    void bind(const QString &configuration);
    void onEvent(SwayIpc::Event type, const QJsonObject &payload);
    void deliver(const QList<InputEvent> &events);

    SwayIpc &m_ipc;
    std::function<bool()> m_ownWindowFocused;
    MonitorList m_monitors;
    State m_state = State::stopped;
    QString m_mode = QStringLiteral("default");
    QStringList m_added;
    QStringList m_userBound;
};
