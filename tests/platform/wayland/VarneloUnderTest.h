#pragma once

#include "PasteboardItem.h"

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

// What the end-to-end tests of Varnelo in a Wayland session share: the tray
// application and its commands run as programs of their own (`program()`),
// a loopback model server (VARNELO_E2E_MODEL_SERVER)
// streaming `reply`, and the user's clipboard of three types.
namespace VarneloUnderTest {

extern const QString reply;

// The program under test: Varnelo as installed when the session installed
// it (VARNELO_E2E_PROGRAM, see run-kwin-session --install), else the build's.
QString program();

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000);
void stop(QProcess &process);

// The loopback stand-in for an Ollama server, streaming `reply` word by word.
class ModelServer
{
public:
    ModelServer();
    ~ModelServer();
    QString url() const { return m_url; }

private:
    QProcess m_process;
    QString m_url;
};

// Varnelo with data, cache, state and runtime folders of its own, on the
// session's Wayland display; its configuration folder is its own too, or
// `configHome` when given (the session's, where the compositor's own
// configuration, which Varnelo may change, lies). The test program's own
// XDG_CONFIG_HOME is a throw-away folder of the test's (see TestHome), never
// the session's.
class Varnelo
{
public:
    explicit Varnelo(const QString &configHome = QString());
    ~Varnelo();

    // Runs `varnelo ARGUMENTS` (`program`, by default the program under
    // test) to its end; its output, or nothing when it failed.
    std::optional<QByteArray> run(const QStringList &arguments, const QString &program = QString());
    QJsonObject diagnose(const QString &program = QString());
    // Starts the tray application; true once it listens for other launches.
    bool start();
    qint32 pid() const { return qint32(m_process.processId()); }
    void terminate() { m_process.terminate(); }
    // The exit code, or -1 after a crash or when it did not end.
    int waitForExit();

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
    QProcess m_process;
};

// A Qt application's environment as a Wayland client with its
// accessibility tree on.
QProcessEnvironment qtWaylandEnvironment();

// The user's clipboard: plain text, HTML and 4 KiB of binary data.
PasteboardItem usersClipboard();

} // namespace VarneloUnderTest
