#include "KeyringSecretStore.h"

#include "SecretJob.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLibrary>
#include <QTimer>

#include <functional>

#include <qt6keychain/keychain.h>

namespace {

const QString secretsName = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString defaultCollection = QStringLiteral("/org/freedesktop/secrets/aliases/default");

// How long a keyring may take to answer (or to be started by the bus) before
// Varnelo counts it as absent. Unlocking, which waits for the user, has no limit.
constexpr int answerTimeoutMs = 10000;

// QtKeychain reaches the Secret Service through libsecret, which keeps one
// connection (with its encryption session) for the whole process. Once that
// keyring has gone away the connection is useless even after the keyring is
// back, so it is dropped before every new start and after the keyring went.
void forgetKeyringConnection()
{
    using Disconnect = void (*)();
    static const auto disconnect = reinterpret_cast<Disconnect>(
        QLibrary::resolve(QStringLiteral("secret-1"), 0, "secret_service_disconnect"));
    if (disconnect)
        disconnect();
}

// Errors that come from the bus itself: nobody answers under the name.
bool noOneAnswered(const QDBusError &error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoReply:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
    case QDBusError::NoNetwork:
    case QDBusError::TimedOut:
    case QDBusError::Timeout:
        return true;
    default:
        return error.name().startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn"))
               || error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
    }
}

QDBusMessage secretCall(const QString &path, const QString &interface, const QString &method)
{
    return QDBusMessage::createMethodCall(secretsName, path, interface, method);
}

// Runs `call` and hands its reply (or error) to `onReply`, which `job` owns.
void whenAnswered(const QDBusConnection &bus, const QDBusMessage &call, int timeoutMs, SecretJob *job,
                  std::function<void(const QDBusMessage &)> onReply)
{
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), job);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, job,
                     [watcher, onReply = std::move(onReply)] {
                         watcher->deleteLater();
                         onReply(watcher->reply());
                     });
}

// Waits for the keyring's unlock prompt to be answered by the user.
class PromptWatch : public QObject
{
    Q_OBJECT

public:
    PromptWatch(const QDBusConnection &bus, QString path, SecretJob *job)
        : QObject(job)
        , m_bus(bus)
        , m_path(std::move(path))
        , m_job(job)
    {
        m_bus.connect(secretsName, m_path, QStringLiteral("org.freedesktop.Secret.Prompt"),
                      QStringLiteral("Completed"), this, SLOT(onCompleted(bool, QDBusVariant)));
        QDBusMessage prompt = secretCall(m_path, QStringLiteral("org.freedesktop.Secret.Prompt"), QStringLiteral("Prompt"));
        prompt << QString();
        whenAnswered(m_bus, prompt, answerTimeoutMs, job, [job](const QDBusMessage &reply) {
            if (reply.type() == QDBusMessage::ErrorMessage)
                job->fail(noOneAnswered(QDBusError(reply)) ? SecretError::gone() : SecretError::locked());
        });
    }

    ~PromptWatch() override
    {
        m_bus.disconnect(secretsName, m_path, QStringLiteral("org.freedesktop.Secret.Prompt"),
                         QStringLiteral("Completed"), this, SLOT(onCompleted(bool, QDBusVariant)));
    }

private slots:
    void onCompleted(bool dismissed, const QDBusVariant &)
    {
        if (dismissed)
            m_job->fail(SecretError::locked());
        else
            m_job->succeed(QString());
    }

private:
    QDBusConnection m_bus;
    QString m_path;
    SecretJob *m_job;
};

void unlock(const QDBusConnection &bus, SecretJob *job)
{
    QDBusMessage call = secretCall(servicePath, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Unlock"));
    call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(defaultCollection)});
    whenAnswered(bus, call, answerTimeoutMs, job, [bus, job](const QDBusMessage &reply) {
        if (reply.type() == QDBusMessage::ErrorMessage) {
            job->fail(noOneAnswered(QDBusError(reply)) ? SecretError::gone() : SecretError::refused(QDBusError(reply).message()));
            return;
        }
        const QString prompt = reply.arguments().value(1).value<QDBusObjectPath>().path();
        if (prompt.isEmpty() || prompt == QLatin1String("/")) {
            job->succeed(QString());
            return;
        }
        new PromptWatch(bus, prompt, job);
    });
}

// After a failed operation: whether the keyring still answers, for the
// sentence the user sees.
void failAfterAsking(SecretJob *job, const QString &detail)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        job->fail(SecretError::gone());
        return;
    }
    QDBusMessage ping = QDBusMessage::createMethodCall(secretsName, servicePath, QStringLiteral("org.freedesktop.DBus.Peer"),
                                                       QStringLiteral("Ping"));
    whenAnswered(bus, ping, answerTimeoutMs, job, [job, detail](const QDBusMessage &reply) {
        if (reply.type() == QDBusMessage::ErrorMessage && noOneAnswered(QDBusError(reply))) {
            forgetKeyringConnection();
            job->fail(SecretError::gone());
        } else {
            job->fail(SecretError::refused(detail));
        }
    });
}

// Hands a QtKeychain job's outcome to `job`. The QtKeychain job deletes
// itself when it is done; its report is dropped when `job` is gone.
template <typename KeychainJob>
void follow(KeychainJob *keychainJob, SecretJob *job, bool missingIsFine)
{
    keychainJob->setAutoDelete(true);
    QObject::connect(keychainJob, &QKeychain::Job::finished, job, [keychainJob, job, missingIsFine] {
        switch (keychainJob->error()) {
        case QKeychain::NoError:
            if constexpr (std::is_same_v<KeychainJob, QKeychain::ReadPasswordJob>)
                job->succeed(keychainJob->textData());
            else
                job->succeed();
            return;
        case QKeychain::EntryNotFound:
            if (missingIsFine) {
                job->succeed();
                return;
            }
            break;
        case QKeychain::AccessDeniedByUser:
        case QKeychain::AccessDenied:
            job->fail(SecretError::locked());
            return;
        default:
            break;
        }
        failAfterAsking(job, keychainJob->errorString());
    });
    keychainJob->start();
}

} // namespace

KeyringSecretStore::KeyringSecretStore(QString service)
    : m_service(std::move(service))
{
}

SecretJob *KeyringSecretStore::open(QObject *parent) const
{
    auto *job = new SecretJob(parent);
    forgetKeyringConnection();
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QTimer::singleShot(0, job, [job] { job->succeed(std::nullopt); });
        return job;
    }
    // Asking for a property of the default collection starts the keyring when
    // the bus knows how, and tells whether the collection is locked.
    QDBusMessage get = secretCall(defaultCollection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    whenAnswered(bus, get, answerTimeoutMs, job, [bus, job](const QDBusMessage &reply) {
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // An error of the keyring's own (no default collection yet) is
            // still an answer: storing creates the collection.
            if (noOneAnswered(QDBusError(reply)))
                job->succeed(std::nullopt);
            else
                job->succeed(QString());
            return;
        }
        const bool locked = reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
        if (locked)
            unlock(bus, job);
        else
            job->succeed(QString());
    });
    return job;
}

SecretJob *KeyringSecretStore::read(const QString &key, QObject *parent)
{
    auto *job = new SecretJob(parent);
    auto *keychainJob = new QKeychain::ReadPasswordJob(m_service);
    keychainJob->setKey(key);
    follow(keychainJob, job, true);
    return job;
}

SecretJob *KeyringSecretStore::write(const QString &key, const QString &value, QObject *parent)
{
    auto *job = new SecretJob(parent);
    auto *keychainJob = new QKeychain::WritePasswordJob(m_service);
    keychainJob->setKey(key);
    keychainJob->setTextData(value);
    follow(keychainJob, job, false);
    return job;
}

SecretJob *KeyringSecretStore::remove(const QString &key, QObject *parent)
{
    auto *job = new SecretJob(parent);
    auto *keychainJob = new QKeychain::DeletePasswordJob(m_service);
    keychainJob->setKey(key);
    follow(keychainJob, job, true);
    return job;
}

#include "KeyringSecretStore.moc"
