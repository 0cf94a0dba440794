/*
 * Runs the programs that the Wayland end-to-end tests need as child processes and sees that they
 * end with the test. A Varnelo object builds one environment around a temporary folder and gives
 * it to the lasting process of start() as well as to each command of run(), so both find the same
 * socket, data and settings. ModelServer learns its address from what its process prints. Waits go
 * mostly through waitFor(), which keeps the test's event loop turning, and both destructors end
 * their process through stop().
 */
#include "VarneloUnderTest.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTest>

namespace VarneloUnderTest {

const QString reply = QStringLiteral("Dear team, I will be there tomorrow.");

QString program()
{
    // A variable that is set but empty counts as not set.
    const QString installed = qEnvironmentVariable("VARNELO_E2E_PROGRAM");
    return installed.isEmpty() ? QStringLiteral(VARNELO_EXECUTABLE) : installed;
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // Asks first and forces only after five seconds, so a program can clean up. In the worst case
    // this blocks for about eight seconds.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

ModelServer::ModelServer()
{
    m_process.start(QStringLiteral(VARNELO_E2E_MODEL_SERVER),
                    {QStringLiteral("--ollama-port"), QStringLiteral("0"), QStringLiteral("--reply"), reply,
                     QStringLiteral("--piece-delay-ms"), QStringLiteral("40"), QStringLiteral("--lifetime"),
                     QStringLiteral("120")});
    // The address is whatever follows the last space of the first line, so "listening on ADDRESS"
    // gives "ADDRESS". If nothing is printed within ten seconds, url() stays empty.
    if (m_process.waitForReadyRead(10000))
        m_url = QString::fromUtf8(m_process.readLine()).trimmed().section(QLatin1Char(' '), -1);
}

ModelServer::~ModelServer()
{
    stop(m_process);
}

Varnelo::Varnelo(const QString &configHome)
{
    for (const char *folder : {"config", "data", "cache", "state", "runtime"})
        QDir().mkpath(m_dir.filePath(QString::fromLatin1(folder)));
    // The XDG base directory specification demands that the runtime folder be open to its owner
    // alone.
    QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_environment = QProcessEnvironment::systemEnvironment();
    // The display socket lies in the session's runtime folder, not in Varnelo's.
    m_environment.insert(QStringLiteral("WAYLAND_DISPLAY"),
                         QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(qEnvironmentVariable("WAYLAND_DISPLAY")));
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                         configHome.isEmpty() ? m_dir.filePath(QStringLiteral("config")) : configHome);
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
    m_environment.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.filePath(QStringLiteral("state")));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    // The platform chosen for the test program must not carry over to Varnelo.
    m_environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
}

Varnelo::~Varnelo()
{
    // The process ends before the members go, so the temporary folder is removed only when nothing
    // uses it any more.
    stop(m_process);
}

std::optional<QByteArray> Varnelo::run(const QStringList &arguments, const QString &program)
{
    QProcess process;
    // What goes wrong shows in the test's log.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setProcessEnvironment(m_environment);
    process.start(program.isEmpty() ? VarneloUnderTest::program() : program, arguments);
    // Waiting with the event loop running lets the test program go on serving its own windows and
    // sockets meanwhile.
    if (!waitFor([&] { return process.state() == QProcess::NotRunning; }, 15000)) {
        stop(process);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

QJsonObject Varnelo::diagnose(const QString &program)
{
    const auto output = run({QStringLiteral("diagnose"), QStringLiteral("--json")}, program);
    // A failed command and output that is not a JSON object both give an empty object.
    return output ? QJsonDocument::fromJson(*output).object() : QJsonObject();
}

bool Varnelo::start()
{
    m_process.setProcessEnvironment(m_environment);
    m_process.start(program(), {});
    if (!m_process.waitForStarted(5000))
        return false;
    const QString socket = m_dir.filePath(QStringLiteral("runtime/varnelo.socket"));
    // The wait also ends when the process dies, which saves the full 15 seconds; the state is
    // therefore checked once more afterwards. Each round uses a fresh socket, as the server may
    // not be listening yet.
    return waitFor([&] {
        QLocalSocket probe;
        probe.connectToServer(socket);
        return m_process.state() != QProcess::Running || probe.waitForConnected(200);
    }, 15000) && m_process.state() == QProcess::Running;
}

int Varnelo::waitForExit()
{
    if (!waitFor([&] { return m_process.state() == QProcess::NotRunning; }))
        return -1;
    // An exit code means nothing after a crash, so the exit status is looked at first.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QProcessEnvironment qtWaylandEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return environment;
}

PasteboardItem usersClipboard()
{
    QByteArray binary;
    // As 7 and 256 share no factor, each run of 256 bytes holds every byte value once, NUL
    // included; the sequence starts 0, 7, 14 and wraps from 252 to 3.
    for (int i = 0; i < 4096; ++i)
        binary.append(char(i * 7 % 256));
    return PasteboardItem{{QStringLiteral("text/plain"), QByteArray("The user's words")},
                          {QStringLiteral("text/html"), QByteArray("<b>The user's</b> words")},
                          {QStringLiteral("application/x-varnelo-test"), binary}};
}

} // namespace VarneloUnderTest
