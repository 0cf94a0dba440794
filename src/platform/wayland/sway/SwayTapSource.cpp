/*
 * Detects Control taps by adding release bindings to sway and turning the events they cause into
 * key events for the registered monitors. start subscribes and asks for the binding mode;
 * readConfiguration and bind follow from the replies, with m_state checked as replies come in
 * because it may have changed meanwhile. m_added lists the bindings sway accepted, which are the
 * ones stop removes. m_mode follows sway's mode events, since binding and unbinding act on the
 * current mode. A reload, or the return to the default mode, sets the chain going again.
 */
#include "SwayTapSource.h"

#include "SwayConfig.h"

#include <QFileInfo>
#include <QJsonArray>

namespace {

// How long stopping waits for sway to remove the bindings.
constexpr int unbindTimeoutMs = 1000;

// Quotes the name so that spaces or semicolons in it do not split the command. Backslashes are
// doubled first; the other way round, those added before quotes would be doubled too. The name a"b
// becomes mode "a\"b".
QString modeCommand(const QString &mode)
{
    QString quoted = mode;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QStringLiteral("mode \"%1\"").arg(quoted);
}

} // namespace

SwayTapSource::SwayTapSource(SwayIpc &ipc, std::function<bool()> ownWindowFocused, QObject *parent)
    : QObject(parent), m_ipc(ipc), m_ownWindowFocused(std::move(ownWindowFocused))
{
    connect(&m_ipc, &SwayIpc::event, this, &SwayTapSource::onEvent);
    connect(&m_ipc, &SwayIpc::lost, this, [this] {
        // Whatever sway held died with the connection or with sway.
        m_added.clear();
        if (m_state != State::stopped)
            setState(State::failed);
    });
}

// The bindings live in sway and not in this process, so they have to be removed before the object
// goes.
SwayTapSource::~SwayTapSource()
{
    stop();
}

// Lists 2 tap bindings and 3 x 2 = 6 chord bindings, such as Shift+Control_L. The chords let
// eventsFor tell Control released with another modifier held from a plain tap.
QList<QPair<QString, QString>> SwayTapSource::bindings()
{
    const QString tap = QString::fromLatin1(tapCommand);
    const QString chord = QString::fromLatin1(chordCommand);
    QList<QPair<QString, QString>> list{{QStringLiteral("Control_L"), tap}, {QStringLiteral("Control_R"), tap}};
    for (const char *modifier : {"Shift", "Mod1", "Mod4"}) {
        for (const char *key : {"Control_L", "Control_R"})
            list.append({QStringLiteral("%1+%2").arg(QLatin1String(modifier), QLatin1String(key)), chord});
    }
    return list;
}

void SwayTapSource::start()
{
    // Makes repeated calls harmless: add calls this for each monitor of keys, and only a stopped
    // or failed source begins again.
    if (m_state != State::stopped && m_state != State::failed)
        return;
    if (!m_ipc.isConnected()) {
        setState(State::failed);
        return;
    }
    setState(State::starting);
    // Subscribed before the mode is asked for, so that a mode change just after the answer is not
    // missed.
    m_ipc.subscribe({QStringLiteral("binding"), QStringLiteral("mode"), QStringLiteral("workspace"),
                     QStringLiteral("shutdown")});
    m_ipc.request(SwayIpc::Message::getBindingState, {}, this, [this](const std::optional<QJsonDocument> &reply) {
        // stop or a lost connection may have come while the request was under way; the reply is
        // then ignored.
        if (m_state != State::starting)
            return;
        if (!reply) {
            setState(State::failed);
            return;
        }
        m_mode = reply->object().value(QStringLiteral("name")).toString(QStringLiteral("default"));
        // Bindings go to the current mode; Varnelo's belong to the default one.
        if (m_mode != QLatin1String("default")) {
            setState(State::waitingForDefaultMode);
            return;
        }
        readConfiguration();
    });
}

void SwayTapSource::readConfiguration()
{
    // Shared by the two callbacks below, which run after this method has returned. Replies come in
    // the order of the requests, so the folder is filled in before the configuration arrives. If
    // the version reply gives no file name, the text is used without its includes.
    auto folder = std::make_shared<QString>();
    m_ipc.request(SwayIpc::Message::getVersion, {}, this, [folder](const std::optional<QJsonDocument> &reply) {
        if (reply) {
            const QString file = reply->object().value(QStringLiteral("loaded_config_file_name")).toString();
            if (!file.isEmpty())
                *folder = QFileInfo(file).absolutePath();
        }
    });
    m_ipc.request(SwayIpc::Message::getConfig, {}, this, [this, folder](const std::optional<QJsonDocument> &reply) {
        if (m_state != State::starting)
            return;
        if (!reply) {
            setState(State::failed);
            return;
        }
        const QString text = reply->object().value(QStringLiteral("config")).toString();
        bind(folder->isEmpty() ? text : SwayConfig::withIncludes(text, *folder));
    });
}

void SwayTapSource::bind(const QString &configuration)
{
    const QSet<QString> bound = SwayConfig::releaseBindings(configuration);
    m_userBound.clear();
    for (const QString &key : {QStringLiteral("Control_L"), QStringLiteral("Control_R")}) {
        // Lower case, because releaseBindings returns its combinations that way.
        if (bound.contains(key.toLower()))
            m_userBound << key;
    }
    // One of the two keys is enough to give up on both: if the user binds only Control_R,
    // Control_L is not bound either.
    if (!m_userBound.isEmpty()) {
        setState(State::userBindsControl);
        return;
    }
    QStringList combinations;
    QStringList commands;
    for (const auto &[combination, command] : bindings()) {
        // Adding a binding the user has would replace it.
        if (bound.contains(SwayConfig::normalisedCombination(combination)))
            continue;
        // Kept in step with `commands`, so that the result at an index belongs to the combination
        // at that index. The "--release" is stored too, because unbindsym needs the same flag to
        // find the binding.
        combinations << QStringLiteral("--release ") + combination;
        commands << QStringLiteral("bindsym --release %1 %2").arg(combination, command);
    }
    m_ipc.command(commands.join(QLatin1String("; ")), this, [this, combinations](const std::optional<QJsonDocument> &reply) {
        if (!reply) {
            setState(State::failed);
            return;
        }
        const QJsonArray results = reply->array();
        QStringList added;
        for (qsizetype index = 0; index < combinations.size() && index < results.size(); ++index) {
            if (results.at(index).toObject().value(QStringLiteral("success")).toBool())
                added << combinations.at(index);
        }
        // Recorded before the state is checked, since stop removes only what m_added lists.
        m_added << added;
        if (m_state != State::starting) {
            // Stopped meanwhile: what was just added goes at once.
            stop();
            return;
        }
        // Both plain taps must have been accepted. A refused chord binding, or one left out
        // because the user has it, does not prevent the bound state.
        const bool tapsBound = added.contains(QStringLiteral("--release Control_L"))
            && added.contains(QStringLiteral("--release Control_R"));
        setState(tapsBound ? State::bound : State::failed);
    });
}

void SwayTapSource::stop()
{
    if (!m_added.isEmpty() && m_ipc.isConnected()) {
        QStringList commands;
        for (const QString &binding : std::as_const(m_added))
            commands << QStringLiteral("unbindsym ") + binding;
        // Unbinding acts on the current mode; the bindings are in the default one.
        if (m_mode != QLatin1String("default")) {
            // In a mode called resize the commands become mode default, the unbindsym lines, then
            // mode "resize", so the user ends up in the mode they were in.
            commands.prepend(QStringLiteral("mode default"));
            commands << modeCommand(m_mode);
        }
        // Blocking, because the destructor calls this too and no event loop may run afterwards to
        // send the commands.
        m_ipc.blockingCommand(commands.join(QLatin1String("; ")), unbindTimeoutMs);
    }
    m_added.clear();
    if (m_state != State::stopped)
        setState(State::stopped);
}

QString SwayTapSource::status() const
{
    switch (m_state) {
    case State::stopped:
        return QStringLiteral("The Control key is not watched.");
    case State::starting:
        return QStringLiteral("Asking sway for the Control key.");
    case State::waitingForDefaultMode:
        return QStringLiteral("sway is in its binding mode \"%1\"; the Control key is watched once it is back in "
                              "the default mode.")
            .arg(m_mode);
    case State::bound:
        return QStringLiteral("The Control key is watched through release bindings added to sway (%1).")
            .arg(m_added.join(QLatin1String(", ")));
    case State::userBindsControl:
        return QStringLiteral("Your sway configuration binds the release of %1 itself, so Varnelo adds no binding "
                              "and sees no Control taps. Bind `exec varnelo tap` there instead, or remove that "
                              "binding.")
            .arg(m_userBound.join(QLatin1String(" and ")));
    case State::failed:
        return QStringLiteral("sway did not accept Varnelo's key bindings, or its IPC socket is gone; Control taps "
                              "are not seen.");
    }
    return {};
}

void SwayTapSource::setState(State state)
{
    // Listeners hear only of real changes, and m_state is already new when they are called.
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

QList<InputEvent> SwayTapSource::eventsFor(const QJsonObject &bindingEvent)
{
    if (bindingEvent.value(QStringLiteral("change")).toString() != QLatin1String("run"))
        return {};
    const QJsonObject binding = bindingEvent.value(QStringLiteral("binding")).toObject();
    const QString command = binding.value(QStringLiteral("command")).toString();
    // A chord is reported as a key press with the command flag held, unlike the pair of flag
    // changes that makes up a tap.
    if (command == QLatin1String(chordCommand))
        return {InputEvent::keyDown(0, ModifierFlag::command)};
    // sway reports the user's own bindings as well; the command text singles out the ones added
    // here.
    if (command != QLatin1String(tapCommand))
        return {};
    const QString symbol = binding.value(QStringLiteral("symbol")).toString();
    quint16 key = 0;
    if (symbol == QLatin1String("Control_L"))
        key = KeyCode::leftCommand;
    else if (symbol == QLatin1String("Control_R"))
        key = KeyCode::rightCommand;
    else
        return {};
    // sway tells only of the release, so press and release are both produced here. A tap of
    // Control_L gives flagsChanged with the command flag, then flagsChanged with 0.
    return {InputEvent::flagsChanged(key, ModifierFlag::command), InputEvent::flagsChanged(key, 0)};
}

void SwayTapSource::onEvent(SwayIpc::Event type, const QJsonObject &payload)
{
    const QString change = payload.value(QStringLiteral("change")).toString();
    switch (type) {
    case SwayIpc::Event::binding:
        // Also accepted while starting: events travel on another connection than replies, so a tap
        // can arrive before the reply that confirms the bindings.
        if (m_state == State::bound || m_state == State::starting)
            deliver(eventsFor(payload));
        break;
    case SwayIpc::Event::mode:
        // Stored in every state, because stop relies on it to restore the mode.
        m_mode = change;
        // Continues with the configuration instead of calling start: the subscription stands and
        // the mode is now known.
        if (m_state == State::waitingForDefaultMode && m_mode == QLatin1String("default")) {
            setState(State::starting);
            readConfiguration();
        }
        break;
    case SwayIpc::Event::workspace:
        // A reload drops every binding made at run time, and may bring a
        // changed configuration: start over.
        if (change == QLatin1String("reload") && m_state != State::stopped) {
            // Cleared first because these bindings no longer exist in sway. The state then has to
            // pass through stopped, or start would return at once.
            m_added.clear();
            setState(State::stopped);
            start();
        }
        break;
    case SwayIpc::Event::shutdown:
        m_added.clear();
        if (m_state != State::stopped)
            setState(State::failed);
        break;
    default:
        break;
    }
}

// Delivers the same pair as a tap of Control_L without looking at m_state, so it also works when
// no binding was added.
void SwayTapSource::reportTap()
{
    deliver({InputEvent::flagsChanged(KeyCode::leftCommand, ModifierFlag::command),
             InputEvent::flagsChanged(KeyCode::leftCommand, 0)});
}

std::optional<EventMonitor::Token> SwayTapSource::addGlobalMonitor(quint64 mask, QObject *context, Handler handler)
{
    return add(true, mask, context, std::move(handler));
}

std::optional<EventMonitor::Token> SwayTapSource::addLocalMonitor(quint64 mask, QObject *context, Handler handler)
{
    return add(false, mask, context, std::move(handler));
}

std::optional<EventMonitor::Token> SwayTapSource::add(bool global, quint64 mask, QObject *context, Handler handler)
{
    // A monitor that is refused returns no token and does not start the bindings.
    const auto token = m_monitors.add(global, mask, context, std::move(handler));
    if (!token)
        return std::nullopt;
    // The bindings go into sway only for a program that watches the keys
    // (the tray application), never for a command that just looks around.
    if (mask & (EventMask::keyDown | EventMask::flagsChanged))
        start();
    return token;
}

// Leaves the bindings in sway even when no monitor remains; stop takes them away.
void SwayTapSource::removeMonitor(Token token)
{
    m_monitors.remove(token);
}

void SwayTapSource::deliver(const QList<InputEvent> &events)
{
    if (events.isEmpty())
        return;
    // Asked once for the whole batch, so that both halves of a tap go to the same kind of monitor
    // even if the focus changes in between. Without a function set, the events count as going to
    // other applications.
    const bool toOwnWindow = m_ownWindowFocused && m_ownWindowFocused();
    for (const InputEvent &event : events)
        m_monitors.deliver(event, toOwnWindow);
}
