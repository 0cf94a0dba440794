/*
 * Registers one action with kglobalaccel through blocking D-Bus calls and turns the service's
 * signal for it into pressed(). start() asks for Control alone, reads back the keys really granted
 * and ends as bound, taken or unreachable; stop() uses that state and m_keys to choose how to give
 * the action up. The helpers convert between plain key lists and the four-key sequences D-Bus
 * carries, whose types have to be registered with Qt before such a message is sent or read.
 */
#include "KGlobalAccelShortcut.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDebug>

namespace {

constexpr auto path = "/kglobalaccel";
constexpr auto interface = "org.kde.KGlobalAccel";
constexpr auto componentInterface = "org.kde.kglobalaccel.Component";

// kglobalaccel's flags for setShortcutKeys.
constexpr uint setPresent = 2;
constexpr uint isDefault = 8;

// A key sequence as kglobalaccel sends it: up to four combined keys, the
// unused ones 0 (D-Bus "(ai)").
struct KeySequence
{
    QList<int> keys;
};

} // namespace

// The macro specialises a Qt template and has to stand at global scope, so the unnamed namespace
// is closed here and opened again below.
Q_DECLARE_METATYPE(KeySequence)

namespace {

QDBusArgument &operator<<(QDBusArgument &argument, const KeySequence &sequence)
{
    // Exactly four keys go out: {0x04000000} becomes 0x04000000, 0, 0, 0, and a fifth key would be
    // cut off.
    QList<int> four = sequence.keys.mid(0, 4);
    while (four.size() < 4)
        four << 0;
    argument.beginStructure();
    argument << four;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, KeySequence &sequence)
{
    argument.beginStructure();
    argument >> sequence.keys;
    argument.endStructure();
    return argument;
}

void registerTypes()
{
    // The static local runs the registration once per process, however many objects or
    // registeredKeys() calls ask for it.
    static const bool registered = [] {
        qDBusRegisterMetaType<KeySequence>();
        qDBusRegisterMetaType<QList<KeySequence>>();
        return true;
    }();
    Q_UNUSED(registered);
}

QDBusMessage call(const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(KGlobalAccelShortcut::service),
                                                          QString::fromLatin1(path), QString::fromLatin1(interface),
                                                          method);
    message.setArguments(arguments);
    // Nothing should start a kglobalaccel of its own on a desktop without one.
    message.setAutoStartService(false);
    return message;
}

// The first key of each sequence kglobalaccel answered with.
std::optional<QList<int>> keysOf(const QDBusMessage &reply)
{
    // No value means the call failed, while an empty list is a proper answer saying that the
    // action has no keys; start() treats the two differently.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qWarning().noquote() << QStringLiteral("Control taps: kglobalaccel did not answer with keys (%1).")
                                    .arg(reply.errorMessage());
        return std::nullopt;
    }
    const auto sequences = qdbus_cast<QList<KeySequence>>(reply.arguments().first());
    QList<int> keys;
    for (const KeySequence &sequence : sequences) {
        // A sequence starting with 0 is an empty slot: (0x04000000, 0, 0, 0) and (0, 0, 0, 0)
        // together give just one key.
        if (!sequence.keys.isEmpty() && sequence.keys.first() != 0)
            keys << sequence.keys.first();
    }
    return keys;
}

QVariant sequences(const QList<int> &keys)
{
    QList<KeySequence> list;
    for (int key : keys)
        list << KeySequence{{key}};
    return QVariant::fromValue(list);
}

} // namespace

KGlobalAccelShortcut::KGlobalAccelShortcut(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{
    registerTypes();
}

KGlobalAccelShortcut::~KGlobalAccelShortcut()
{
    stop();
}

QStringList KGlobalAccelShortcut::actionId()
{
    return {QString::fromLatin1(component), QString::fromLatin1(action), QStringLiteral("Varnelo"),
            QStringLiteral("Open the panel (tap twice)")};
}

bool KGlobalAccelShortcut::isReachable(const QDBusConnection &bus)
{
    return bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QString::fromLatin1(service)).value();
}

KGlobalAccelShortcut::State KGlobalAccelShortcut::start()
{
    // A second start() while bound or taken sends nothing; from stopped or unreachable it tries
    // again from the beginning.
    if (m_state == State::bound || m_state == State::taken)
        return m_state;
    registerTypes();
    m_keys.clear();
    m_holder.clear();
    // Set ahead of the calls, so that a return on failure below already reports unreachable.
    m_state = State::unreachable;
    if (!isReachable(m_bus))
        return m_state;
    const QStringList id = actionId();
    const QDBusMessage registered = m_bus.call(call(QStringLiteral("doRegister"), {id}), QDBus::Block, timeoutMs);
    if (registered.type() != QDBusMessage::ReplyMessage)
        return m_state;
    // The default first (it shows as such in System Settings), then the
    // active keys: kglobalaccel keeps the keys the user gave the action
    // before and answers with those.
    m_bus.call(call(QStringLiteral("setShortcutKeys"), {id, sequences({controlAlone}), isDefault}), QDBus::Block,
               timeoutMs);
    const auto active = keysOf(m_bus.call(
        call(QStringLiteral("setShortcutKeys"), {id, sequences({controlAlone}), setPresent}), QDBus::Block,
        timeoutMs));
    if (!active)
        return m_state;
    const QDBusMessage pathReply = m_bus.call(call(QStringLiteral("getComponent"), {QString::fromLatin1(component)}),
                                              QDBus::Block, timeoutMs);
    if (pathReply.type() != QDBusMessage::ReplyMessage || pathReply.arguments().isEmpty())
        return m_state;
    // The signal is sent by the component's own object, so its path is asked for and kept; stop()
    // needs the same path to disconnect.
    m_componentPath = qdbus_cast<QDBusObjectPath>(pathReply.arguments().first()).path();
    if (active->isEmpty()) {
        // Another action has Control alone; it stays the user's.
        const QDBusMessage holder = m_bus.call(
            call(QStringLiteral("actionList"), {QVariant::fromValue(KeySequence{{controlAlone}})}), QDBus::Block,
            timeoutMs);
        if (holder.type() == QDBusMessage::ReplyMessage && !holder.arguments().isEmpty()) {
            const QStringList other = holder.arguments().first().toStringList();
            // Ids are laid out as in actionId(): 0 and 1 are the unique names, 2 and 3 the
            // displayed ones, used unless empty. {"kwin", "Overview", "", "Show Overview"} gives
            // "kwin: Show Overview".
            if (other.size() >= 4)
                m_holder = QStringLiteral("%1: %2").arg(other.at(2).isEmpty() ? other.at(0) : other.at(2),
                                                        other.at(3).isEmpty() ? other.at(1) : other.at(3));
        }
        m_state = State::taken;
        return m_state;
    }
    if (!m_bus.connect(QString::fromLatin1(service), m_componentPath, QString::fromLatin1(componentInterface),
                       QStringLiteral("globalShortcutPressed"), this,
                       SLOT(onPressed(QString, QString, qlonglong)))) {
        qWarning().noquote() << QStringLiteral("Control taps: kglobalaccel's signal could not be subscribed to (%1).")
                                    .arg(m_bus.lastError().message());
        return m_state;
    }
    // Keys and state are set only once the signal is connected, so on entering bound there is a
    // subscription and at least one key.
    m_keys = *active;
    m_state = State::bound;
    return m_state;
}

void KGlobalAccelShortcut::stop()
{
    if (m_state == State::stopped)
        return;
    // The arguments have to match those given to connect() in start(), or the subscription stays.
    if (m_state == State::bound)
        m_bus.disconnect(QString::fromLatin1(service), m_componentPath, QString::fromLatin1(componentInterface),
                         QStringLiteral("globalShortcutPressed"), this, SLOT(onPressed(QString, QString, qlonglong)));
    if (m_state == State::bound || m_state == State::taken) {
        // hasDefaultKeys() reads m_keys, so the keys are cleared only after this choice. It wants
        // exactly {0x04000000}: Control alone plus a second key counts as the user's own setting
        // and is kept. When taken, the action is unregistered.
        if (m_state == State::bound && !hasDefaultKeys())
            m_bus.call(call(QStringLiteral("setInactive"), {actionId()}), QDBus::Block, timeoutMs);
        else
            m_bus.call(call(QStringLiteral("unregister"),
                            {QString::fromLatin1(component), QString::fromLatin1(action)}),
                       QDBus::Block, timeoutMs);
    }
    m_keys.clear();
    m_holder.clear();
    m_state = State::stopped;
}

std::optional<QList<int>> KGlobalAccelShortcut::registeredKeys(const QDBusConnection &bus)
{
    registerTypes();
    if (!isReachable(bus))
        return std::nullopt;
    const QDBusMessage reply = bus.call(call(QStringLiteral("shortcutKeys"), {actionId()}), QDBus::Block, timeoutMs);
    return keysOf(reply);
}

void KGlobalAccelShortcut::onPressed(const QString &componentUnique, const QString &actionUnique, qlonglong)
{
    // Both names are compared because the subscription covers the component's signal and not one
    // action; the timestamp is not used.
    if (componentUnique == QLatin1String(component) && actionUnique == QLatin1String(action))
        emit pressed();
}
