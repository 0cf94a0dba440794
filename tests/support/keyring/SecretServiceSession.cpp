/*
 * Gives tests a real Secret Service, either on a private D-Bus daemon in a temporary directory or
 * on the session bus the process already has. The constructor brings up the bus and then, if
 * asked, the keyring daemon; m_ready holds the outcome and m_failure the reason when a start step
 * fails. Calls from this process go through m_connection, and child processes get the same bus
 * address from environment(). calls() works only after watchCalls() has started the monitor. The
 * helper programs run under `timeout`, apart from the short secret-tool runs.
 */
#include "SecretServiceSession.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QTest>

namespace {

// No test keeps a daemon longer than this, even when the test itself dies.
const QString lifetimeSeconds = QStringLiteral("600");
// Creates the keyring in startKeyring() and opens it again in unlockKeyring(), so both have to use
// the same value.
const QString keyringPassword = QStringLiteral("varnelo-test");
const QString secretsName = QStringLiteral("org.freedesktop.secrets");

// The socket is created in `dir`. The policy lets any client own any name and eavesdrop, so the
// keyring daemon can claim its name and dbus-monitor can see calls meant for others.
QString busConfig(const QString &dir)
{
    return QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
        .arg(dir);
}

// The process here is often `timeout`, which passes a terminate signal on to its child but cannot
// do so for a kill. Asking first therefore lets the daemon end too; the kill is the last resort
// after five seconds.
void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

// Qt keeps bus connections in a process-wide table by name. Putting this object's address in the
// name keeps two live sessions from sharing a connection.
SecretServiceSession::SecretServiceSession(Keyring keyring, Bus bus)
    : m_dir(QStringLiteral("/tmp/varnelo-keyring.XXXXXX"))
    , m_connectionName(QStringLiteral("varnelo-test-keyring-%1").arg(quintptr(this)))
    , m_ownBus(bus == Bus::own)
{
    // Short-circuits, so no keyring is started when the bus failed and m_failure keeps the first
    // reason.
    m_ready = startBus() && (keyring == Keyring::none || startKeyring());
}

// Takes things down against the order of their start: the bus clients first, the bus last. With a
// borrowed session bus m_bus was not started, and stop() returns at once.
SecretServiceSession::~SecretServiceSession()
{
    if (m_monitor)
        stop(*m_monitor);
    if (m_keyring)
        stop(*m_keyring);
    // A QDBusConnection is a counted handle, and the connection closes only when the last one is
    // gone, so ours is dropped before disconnecting by name.
    m_connection.reset();
    QDBusConnection::disconnectFromBus(m_connectionName);
    stop(m_bus);
}

bool SecretServiceSession::startBus()
{
    // A borrowed bus needs only its address and a connection; nothing is started, so there is no
    // bus process to stop later.
    if (!m_ownBus) {
        m_address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        if (m_address.isEmpty()) {
            m_failure = QStringLiteral("this process has no session bus");
            return false;
        }
        m_connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, m_connectionName));
        if (!m_connection->isConnected()) {
            m_failure = QStringLiteral("could not connect to the session bus");
            return false;
        }
        return true;
    }
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly) || config.write(busConfig(m_dir.path()).toUtf8()) < 0) {
        m_failure = QStringLiteral("could not write the bus configuration");
        return false;
    }
    // Closing writes out the buffered text before dbus-daemon reads the file.
    config.close();
    m_bus.setProcessChannelMode(QProcess::SeparateChannels);
    // `timeout` ends the daemon even if the destructor does not run, and --nofork keeps it a child
    // process that stop() can reach.
    m_bus.start(QStringLiteral("timeout"), {lifetimeSeconds, QStringLiteral("dbus-daemon"),
                                            QStringLiteral("--config-file=") + config.fileName(),
                                            QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!m_bus.waitForStarted(5000)) {
        m_failure = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    QByteArray line;
    // The address may arrive in parts, so read until the line is complete. The loop also ends when
    // ten seconds pass without output or the daemon exits; an empty result is then reported with
    // its standard error.
    while (!line.contains('\n') && m_bus.waitForReadyRead(10000))
        line += m_bus.readAllStandardOutput();
    m_address = QString::fromUtf8(line).trimmed();
    if (m_address.isEmpty()) {
        m_failure = QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(m_bus.readAllStandardError());
        return false;
    }
    m_connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, m_connectionName));
    if (!m_connection->isConnected()) {
        m_failure = QStringLiteral("could not connect to the test bus");
        return false;
    }
    return true;
}

QProcessEnvironment SecretServiceSession::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    return base;
}

void SecretServiceSession::useInThisProcess() const
{
    // Changes the whole process and is not undone by the destructor. Call it before anything here
    // opens the session bus, since an open connection stays on the bus it has.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

bool SecretServiceSession::keyringAnswers()
{
    // Asks the bus whether the name has an owner and does not call the keyring itself. A failed
    // query reads as false.
    return m_connection && m_connection->interface()->isServiceRegistered(secretsName).value();
}

bool SecretServiceSession::startKeyring()
{
    // Does nothing while the daemon runs. After stopKeyring() it starts a new one on the same home
    // directory, so keyring files written earlier are found again.
    if (m_keyring && m_keyring->state() != QProcess::NotRunning)
        return true;
    m_keyring = std::make_unique<QProcess>();
    QProcessEnvironment env = environment();
    // The daemon's data, settings and runtime files all go below the temporary directory, away
    // from the user's own keyring.
    const QString home = m_dir.filePath(QStringLiteral("home"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    m_keyring->setProcessEnvironment(env);
    m_keyring->start(QStringLiteral("timeout"), {lifetimeSeconds, QStringLiteral("gnome-keyring-daemon"),
                                                 QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                                 QStringLiteral("--components=secrets")});
    if (!m_keyring->waitForStarted(5000)) {
        m_failure = QStringLiteral("gnome-keyring-daemon did not start");
        return false;
    }
    // The password that creates (or unlocks) the login keyring.
    m_keyring->write(keyringPassword.toUtf8());
    // The daemon reads the password up to the end of its input, so it would keep waiting with the
    // channel open.
    m_keyring->closeWriteChannel();
    // A started process has not yet claimed its bus name, so wait until the name shows up.
    if (!QTest::qWaitFor([this] { return keyringAnswers(); }, 15000)) {
        m_failure = QStringLiteral("gnome-keyring-daemon did not answer: ")
                    + QString::fromUtf8(m_keyring->readAllStandardError());
        return false;
    }
    return true;
}

bool SecretServiceSession::stopKeyring()
{
    if (!m_keyring)
        return true;
    stop(*m_keyring);
    // Waits for the name to leave the bus, so a test that goes on from here does not still meet
    // the old daemon.
    return QTest::qWaitFor([this] { return !keyringAnswers(); }, 10000);
}

// Locks whatever collection the "default" alias stands for. True means that the service replied
// without an error; the content of the reply is not examined.
bool SecretServiceSession::lockKeyring()
{
    QDBusMessage lock = QDBusMessage::createMethodCall(secretsName, QStringLiteral("/org/freedesktop/secrets"),
                                                       QStringLiteral("org.freedesktop.Secret.Service"),
                                                       QStringLiteral("Lock"));
    lock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/aliases/default"))});
    return m_connection && m_connection->call(lock).type() == QDBusMessage::ReplyMessage;
}

// Three calls that build on each other: OpenSession yields a session path, ReadAlias turns
// "default" into the path of the real collection, and the unlock call needs both. An error reply
// at any step gives false.
bool SecretServiceSession::unlockKeyring()
{
    if (!m_connection)
        return false;
    // gnome-keyring's own way in for its unlock dialog: the password, sent
    // as a plain secret of a session opened on this connection.
    QDBusMessage open = QDBusMessage::createMethodCall(secretsName, QStringLiteral("/org/freedesktop/secrets"),
                                                       QStringLiteral("org.freedesktop.Secret.Service"),
                                                       QStringLiteral("OpenSession"));
    open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage opened = m_connection->call(open);
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() < 2)
        return false;
    // The reply holds the algorithm's output first and the session path second.
    const QDBusObjectPath session = opened.arguments().at(1).value<QDBusObjectPath>();

    QDBusMessage collection = QDBusMessage::createMethodCall(
        secretsName, QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("ReadAlias"));
    collection << QStringLiteral("default");
    const QDBusMessage alias = m_connection->call(collection);
    if (alias.type() != QDBusMessage::ReplyMessage || alias.arguments().isEmpty())
        return false;

    // The secret is a structure with a fixed field order: session, parameters, value, content
    // type. A plain session has no parameters, hence the empty array.
    QDBusArgument secret;
    secret.beginStructure();
    secret << session << QByteArray() << keyringPassword.toUtf8() << QStringLiteral("text/plain");
    secret.endStructure();
    QDBusMessage unlock = QDBusMessage::createMethodCall(
        secretsName, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
        QStringLiteral("UnlockWithMasterPassword"));
    unlock << QVariant::fromValue(alias.arguments().at(0).value<QDBusObjectPath>()) << QVariant::fromValue(secret);
    return m_connection->call(unlock).type() == QDBusMessage::ReplyMessage;
}

// Starts dbus-monitor on the same bus with three filters: two for the Secret Service interfaces
// that tests count, and one for the GetMachineId calls used as markers. Needs a service that
// answers those markers, so the keyring must be running.
bool SecretServiceSession::watchCalls()
{
    if (m_monitor)
        return true;
    m_monitor = std::make_unique<QProcess>();
    m_monitor->setProcessChannelMode(QProcess::SeparateChannels);
    m_monitor->start(QStringLiteral("timeout"),
                     {lifetimeSeconds, QStringLiteral("dbus-monitor"), QStringLiteral("--address"), m_address,
                      QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Collection'"),
                      QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Service'"),
                      QStringLiteral("type='method_call',interface='org.freedesktop.DBus.Peer',member='GetMachineId'")});
    if (!m_monitor->waitForStarted(5000)) {
        m_failure = QStringLiteral("dbus-monitor did not start");
        return false;
    }
    // The monitor is listening once it reports a call made after it started.
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Markers sent before the monitor attached do not show up, so each attempt sends a new one
        // and waits up to 200 ms, about ten seconds over all 50 attempts.
        if (markerSeen(1, 200)) {
            // Forget the output so far, so that counting begins here.
            m_monitored.clear();
            return true;
        }
    }
    m_failure = QStringLiteral("dbus-monitor saw nothing: ") + QString::fromUtf8(m_monitor->readAllStandardError());
    return false;
}

// Sends a harmless call to the secrets service and waits until the monitor's output holds at least
// `markers` of them. The output follows the order on the bus, so calls made before a marker are in
// m_monitored once that marker is.
bool SecretServiceSession::markerSeen(int markers, int timeoutMs)
{
    QDBusMessage marker = QDBusMessage::createMethodCall(secretsName, QStringLiteral("/org/freedesktop/secrets"),
                                                         QStringLiteral("org.freedesktop.DBus.Peer"),
                                                         QStringLiteral("GetMachineId"));
    if (!m_connection || m_connection->call(marker).type() != QDBusMessage::ReplyMessage)
        return false;
    return QTest::qWaitFor([this, markers] {
        m_monitored += m_monitor->readAllStandardOutput();
        return m_monitored.count("member=GetMachineId") >= markers;
    }, timeoutMs);
}

// Counts the calls to `member` since watchCalls(), or gives -1 without a monitor or when the
// marker does not arrive. With two markers in the output it sends another and waits for a third,
// so that earlier calls are not missed.
int SecretServiceSession::calls(const QString &member)
{
    if (!m_monitor)
        return -1;
    if (!markerSeen(int(m_monitored.count("member=GetMachineId")) + 1, 10000))
        return -1;
    // The line feed ends the name, so "Lock" does not also count a longer name that starts with
    // it.
    return int(m_monitored.count(QByteArray("member=") + member.toUtf8() + '\n'));
}

// Runs secret-tool on this session's bus and gives its output. The result is empty when the tool
// does not start, crashes, exits with an error or takes over 15 seconds, so a lookup that finds
// nothing also ends up here.
std::optional<QString> SecretServiceSession::secretTool(const QStringList &args, const QByteArray &input) const
{
    QProcess tool;
    // It prints the attributes it found on standard error.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("secret-tool"), args);
    tool.write(input);
    // Ends the input, so that a store command knows the value is complete.
    tool.closeWriteChannel();
    if (!tool.waitForFinished(15000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Searches by the same two attributes, server and user, that store() writes; changing them in one
// place only would make stored entries impossible to find.
std::optional<QString> SecretServiceSession::lookup(const QString &key, const QString &service) const
{
    return secretTool({QStringLiteral("lookup"), QStringLiteral("server"), service, QStringLiteral("user"), key});
}

// The value goes through standard input, where secret-tool expects it, and not among the
// arguments. Only the tool's success counts; its output is dropped.
bool SecretServiceSession::store(const QString &key, const QString &value, const QString &service) const
{
    return secretTool({QStringLiteral("store"), QStringLiteral("--label=") + service + QLatin1Char(' ') + key,
                       QStringLiteral("server"), service, QStringLiteral("user"), key},
                      value.toUtf8())
        .has_value();
}
