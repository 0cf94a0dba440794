#include "SecretServiceSession.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QTest>

namespace {

// No test keeps a daemon longer than this, even when the test itself dies.
const QString lifetimeSeconds = QStringLiteral("600");
const QString keyringPassword = QStringLiteral("varnelo-test");
const QString secretsName = QStringLiteral("org.freedesktop.secrets");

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

SecretServiceSession::SecretServiceSession(Keyring keyring)
    : m_dir(QStringLiteral("/tmp/varnelo-keyring.XXXXXX"))
{
    m_ready = startBus() && (keyring == Keyring::none || startKeyring());
}

SecretServiceSession::~SecretServiceSession()
{
    if (m_keyring)
        stop(*m_keyring);
    m_connection.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("varnelo-test-keyring"));
    stop(m_bus);
}

bool SecretServiceSession::startBus()
{
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly) || config.write(busConfig(m_dir.path()).toUtf8()) < 0) {
        m_failure = QStringLiteral("could not write the bus configuration");
        return false;
    }
    config.close();
    m_bus.setProcessChannelMode(QProcess::SeparateChannels);
    m_bus.start(QStringLiteral("timeout"), {lifetimeSeconds, QStringLiteral("dbus-daemon"),
                                            QStringLiteral("--config-file=") + config.fileName(),
                                            QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!m_bus.waitForStarted(5000)) {
        m_failure = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    QByteArray line;
    while (!line.contains('\n') && m_bus.waitForReadyRead(10000))
        line += m_bus.readAllStandardOutput();
    m_address = QString::fromUtf8(line).trimmed();
    if (m_address.isEmpty()) {
        m_failure = QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(m_bus.readAllStandardError());
        return false;
    }
    m_connection = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(m_address, QStringLiteral("varnelo-test-keyring")));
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
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

bool SecretServiceSession::keyringAnswers()
{
    return m_connection && m_connection->interface()->isServiceRegistered(secretsName).value();
}

bool SecretServiceSession::startKeyring()
{
    if (m_keyring && m_keyring->state() != QProcess::NotRunning)
        return true;
    m_keyring = std::make_unique<QProcess>();
    QProcessEnvironment env = environment();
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
    m_keyring->closeWriteChannel();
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
    return QTest::qWaitFor([this] { return !keyringAnswers(); }, 10000);
}

bool SecretServiceSession::lockKeyring()
{
    QDBusMessage lock = QDBusMessage::createMethodCall(secretsName, QStringLiteral("/org/freedesktop/secrets"),
                                                       QStringLiteral("org.freedesktop.Secret.Service"),
                                                       QStringLiteral("Lock"));
    lock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/aliases/default"))});
    return m_connection && m_connection->call(lock).type() == QDBusMessage::ReplyMessage;
}

std::optional<QString> SecretServiceSession::secretTool(const QStringList &args, const QByteArray &input) const
{
    QProcess tool;
    // It prints the attributes it found on standard error.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("secret-tool"), args);
    tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(15000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

std::optional<QString> SecretServiceSession::lookup(const QString &key, const QString &service) const
{
    return secretTool({QStringLiteral("lookup"), QStringLiteral("server"), service, QStringLiteral("user"), key});
}

bool SecretServiceSession::store(const QString &key, const QString &value, const QString &service) const
{
    return secretTool({QStringLiteral("store"), QStringLiteral("--label=") + service + QLatin1Char(' ') + key,
                       QStringLiteral("server"), service, QStringLiteral("user"), key},
                      value.toUtf8())
        .has_value();
}
