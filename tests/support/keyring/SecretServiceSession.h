#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A throw-away D-Bus session bus of its own, and on it, when asked, a real
// Secret Service: gnome-keyring-daemon with a fresh keyring unlocked by a
// known password. The bus knows no services it could start by itself, so
// without the keyring nobody answers for secrets. Both daemons run under
// `timeout`, so they end even if the test dies, and are stopped (by their
// process ids) when the session object goes.
//
// With Bus::current the keyring joins the session bus the process already
// uses (a throw-away one of the test session); that bus may know how to start
// an unlock prompt, so keep such a keyring unlocked.
class SecretServiceSession
{
public:
    enum class Keyring { none, running };
    enum class Bus { own, current };

    explicit SecretServiceSession(Keyring keyring, Bus bus = Bus::own);
    ~SecretServiceSession();

    SecretServiceSession(const SecretServiceSession &) = delete;
    SecretServiceSession &operator=(const SecretServiceSession &) = delete;

    // Whether the bus (and the keyring, when asked for) came up.
    bool isReady() const { return m_ready; }
    QString failure() const { return m_failure; }
    QString busAddress() const { return m_address; }

    // `base` with this session's bus.
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;
    // Makes this process use the session's bus; call before anything in the
    // process has connected to a session bus.
    void useInThisProcess() const;

    bool startKeyring();
    // Ends the keyring daemon; the bus stays.
    bool stopKeyring();
    // Locks the default collection, as a screen lock would.
    bool lockKeyring();
    // Unlocks it with its password, as the desktop's own unlock dialog would.
    bool unlockKeyring();
    bool keyringAnswers();

    // Runs secret-tool on this session's bus with `input` on its standard
    // input; its output (both channels), or nullopt when it failed.
    std::optional<QString> secretTool(const QStringList &args, const QByteArray &input = {}) const;
    // Stores `value` under Varnelo's attributes for `key` with secret-tool.
    bool store(const QString &key, const QString &value, const QString &service = QStringLiteral("Varnelo")) const;
    // The value stored under Varnelo's attributes for `key`, as secret-tool
    // finds it; nullopt when there is none.
    std::optional<QString> lookup(const QString &key, const QString &service = QStringLiteral("Varnelo")) const;

    // Watches the bus (dbus-monitor) for calls to the keyring from now on.
    bool watchCalls();
    // How many calls of `member` ("CreateItem", "Unlock") reached the keyring
    // since watchCalls(), up to this moment: the count waits until the
    // monitor has seen a call this object makes now.
    int calls(const QString &member);

private:
    bool startBus();
    bool markerSeen(int markers, int timeoutMs);

    QTemporaryDir m_dir;
    QProcess m_bus;
    std::unique_ptr<QProcess> m_keyring;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_connection;
    QString m_connectionName;
    bool m_ownBus = true;
    std::unique_ptr<QProcess> m_monitor;
    QByteArray m_monitored;
    bool m_ready = false;
    QString m_failure;
};
