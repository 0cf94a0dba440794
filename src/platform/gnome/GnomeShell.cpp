/*
 * Keeps one view of whether the shell extension is running and which window was last tapped, and
 * turns requests into D-Bus calls on the session bus. The bus name's owner changes and arriving
 * taps both end in setAvailable(), which asks for the taps again each time the extension comes
 * back. Window data from signals and replies passes through windowFrom(), where id 0 stands for no
 * usable window. Questions block the caller for a short time, while commands such as paste() are
 * sent without waiting for an answer.
 */
#include "GnomeShell.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopedValueRollback>
#include <QStandardPaths>

namespace {

// Limits shellCall() and focusedWindow(), which hold up the calling thread. extensionFacts() makes
// two such calls, so a shell that does not answer can cost it about 600 ms.
constexpr int focusTimeoutMs = 300;

QRect readRect(const QDBusArgument &argument)
{
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return {x, y, width, height};
}

QRect readRect(const QVariant &value)
{
    // Qt leaves a D-Bus structure it has no registered type for as a QDBusArgument inside the
    // variant, to be read field by field. The caller must have checked that it is (iiii).
    return readRect(value.value<QDBusArgument>());
}

// The extension's metadata.json where GNOME Shell looks for it: the user's
// data folder first, then the system's.
QString metadataPath()
{
    const QString relative =
        QStringLiteral("gnome-shell/extensions/%1/metadata.json").arg(QLatin1String(GnomeShell::uuid));
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString path = QDir(folder).filePath(relative);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

// The GNOME Shell versions the metadata at `path` names.
QStringList supportedVersions(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Malformed JSON gives an empty object and so an empty list. Only string entries keep their
    // text: "46" stays "46", while a bare number 46 becomes an empty string.
    const QJsonObject metadata = QJsonDocument::fromJson(file.readAll()).object();
    QStringList versions;
    for (const QJsonValue &version : metadata.value(QLatin1String("shell-version")).toArray())
        versions << version.toString();
    return versions;
}

// A call to GNOME Shell's own extension service, with a short timeout.
QDBusMessage shellCall(const QString &interface, const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"),
                                                       QStringLiteral("/org/gnome/Shell"), interface, method);
    call.setArguments(arguments);
    // An error or a timeout comes back as a message of another type, so callers test for
    // ReplyMessage before they read the arguments.
    return QDBusConnection::sessionBus().call(call, QDBus::Block, focusTimeoutMs);
}

} // namespace

ExtensionSwitch::Facts GnomeShell::extensionFacts(const GnomeSettings &settings) const
{
    ExtensionSwitch::Facts facts;
    facts.answers = m_available;
    ExtensionSwitch::readSettings(settings, facts);

    const QString metadata = metadataPath();
    facts.installed = !metadata.isEmpty();
    if (facts.installed)
        facts.supportedShellVersions = supportedVersions(metadata);

    const QString extensions = QStringLiteral("org.gnome.Shell.Extensions");
    const QDBusMessage version = shellCall(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                           {extensions, QStringLiteral("ShellVersion")});
    // Properties.Get wraps its result in a D-Bus variant, which has to be unwrapped before the
    // text can be read.
    if (version.type() == QDBusMessage::ReplyMessage && !version.arguments().isEmpty())
        facts.shellVersion = version.arguments().first().value<QDBusVariant>().variant().toString();
    const QDBusMessage info = shellCall(extensions, QStringLiteral("GetExtensionInfo"), {QString::fromLatin1(uuid)});
    if (info.type() == QDBusMessage::ReplyMessage && !info.arguments().isEmpty()) {
        // An empty answer: the shell has not read the extension's folder.
        const QVariantMap map = qdbus_cast<QVariantMap>(info.arguments().first());
        // Without a state the fact keeps its default, so "not known to the shell" stays distinct
        // from a real state. The number is read as a double and rounded, so 1.0 gives 1.
        if (map.contains(QStringLiteral("state")))
            facts.shellState = qRound(map.value(QStringLiteral("state")).toDouble());
    }
    return facts;
}

GnomeShell::Window GnomeShell::windowFrom(const QDBusMessage &message)
{
    // This check makes the fixed indexes 0 to 5 and the two readRect() calls below valid. Error
    // replies normally fail it too and give a window with id 0.
    if (message.signature() != QLatin1String("tusu(iiii)(iiii)"))
        return {};
    const QVariantList arguments = message.arguments();
    return {arguments[0].toULongLong(), static_cast<qint32>(arguments[1].toUInt()), arguments[2].toString(),
            arguments[3].toUInt() == 1, readRect(arguments[4]), readRect(arguments[5])};
}

GnomeShell::GnomeShell(QObject *parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The watcher and the signal are set up before the name is looked up, so an extension that
    // starts in between is not missed. A late notice of an owner already seen changes nothing in
    // setAvailable().
    m_watcher = new QDBusServiceWatcher(QString::fromLatin1(service), bus,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) { setAvailable(!owner.isEmpty()); });
    bus.connect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                QStringLiteral("ControlTapped"), this,
                SLOT(onControlTapped(QDBusMessage)));
    // Set directly, so construction emits no availableChanged; that is also why watchTaps() is
    // called here by hand.
    m_available = bus.interface() && bus.interface()->isServiceRegistered(QString::fromLatin1(service));
    if (m_available)
        watchTaps();
}

void GnomeShell::setAvailable(bool available)
{
    if (available == m_available)
        return;
    // Updated before the signal is emitted, so handlers that call isAvailable() or focusedWindow()
    // already see the new state.
    m_available = available;
    if (!available)
        m_tapped = {};
    else
        watchTaps();
    emit availableChanged(available);
}

void GnomeShell::watchTaps()
{
    // The extension sends ControlTapped to the one program that asked, so
    // the window the user works in is told to Varnelo alone; it asks again
    // each time the extension starts.
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interface), QStringLiteral("WatchTaps"));
    // The parent frees the watcher if this object goes before the answer comes; otherwise the
    // handler does.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        if (finished->isError()) {
            qWarning().noquote() << QStringLiteral("Varnelo's GNOME Shell extension sends no Control taps to "
                                                   "Varnelo: %1.")
                                        .arg(finished->error().message());
        }
    });
}

void GnomeShell::onControlTapped(const QDBusMessage &message)
{
    m_tapped = windowFrom(message);
    // A tap proves the extension runs, even if the notice of its bus name has not been handled
    // yet.
    setAvailable(true);
    // Holds only while directly connected handlers run, and is undone on leaving the function. A
    // handler on a queued connection runs later, and its focusedWindow() asks the shell again.
    const QScopedValueRollback delivering(m_deliveringTap, true);
    emit controlTapped(m_tapped);
}

std::optional<GnomeShell::Window> GnomeShell::focusedWindow() const
{
    if (!m_available)
        return std::nullopt;
    // A tap that brought no readable window answers nullopt here rather than falling through to a
    // call.
    if (m_deliveringTap)
        return m_tapped.id != 0 ? std::optional(m_tapped) : std::nullopt;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
        QStringLiteral("FocusedWindow"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, focusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    const Window window = windowFrom(reply);
    if (window.id == 0)
        return std::nullopt;
    return window;
}

void GnomeShell::callAsync(const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interface), method);
    call.setArguments(arguments);
    // Calls are kept in order on the one connection; an error only means the
    // window went away or the extension refused, which the user sees.
    QDBusConnection::sessionBus().asyncCall(call);
}

void GnomeShell::paste(quint64 window, bool withShift)
{
    // fromValue() keeps the id a 64-bit unsigned number, so it travels as D-Bus type t, the type
    // windowFrom() reads it as.
    callAsync(QStringLiteral("Paste"), {QVariant::fromValue(window), withShift});
}

void GnomeShell::copy(quint64 window, bool withShift)
{
    callAsync(QStringLiteral("Copy"), {QVariant::fromValue(window), withShift});
}

void GnomeShell::placeOwnWindow(quint64 xid, const QPoint &topLeft)
{
    callAsync(QStringLiteral("PlaceOwnWindow"), {QVariant::fromValue(xid), topLeft.x(), topLeft.y()});
}

void GnomeShell::activateOwnWindow(quint64 xid)
{
    callAsync(QStringLiteral("ActivateOwnWindow"), {QVariant::fromValue(xid)});
}
