/*
 * Drives the desktop from outside the test process: it runs command line tools for input and
 * window geometry, and helper programs that own, read and save the clipboard. One-off tools go
 * through a shared runner that keeps the event loop turning, while clipboard owners and the
 * manager are child processes that live as long as their objects. Those children report by lines
 * on their output, starting with "ready", so isReady() has to be checked before a test relies on
 * them. Clipboard contents pass to and from the helper as folders with one file per format.
 */
#include "Desktop.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace Desktop {
namespace {

// Limit for one tool run and for a helper's answer.
constexpr int toolTimeoutMs = 10000;
// Varnelo itself connects to the accessibility bus first: slower on a busy machine.
constexpr int diagnoseTimeoutMs = 30000;

// A slash cannot stand in a file name: "image/png" becomes "image%png". The way back through
// decoded() needs format names without a percent sign of their own.
QString encoded(QString format)
{
    return format.replace(QLatin1Char('/'), QLatin1Char('%'));
}

QString decoded(QString name)
{
    return name.replace(QLatin1Char('%'), QLatin1Char('/'));
}

// Runs a tool with the event loop turning, so that Varnelo's side sees the
// events the tool causes as they happen, not all at once afterwards.
bool runTool(QProcess &process, const QString &program, const QStringList &arguments,
             int timeoutMs = toolTimeoutMs)
{
    process.start(program, arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        // Killed and waited for, so that no process is still running when the caller's QProcess is
        // destroyed.
        process.kill();
        process.waitForFinished();
        return false;
    }
    // True means that the tool ended by itself, whatever its exit code; callers that care about
    // the code check it themselves. A crash counts as failure.
    return process.exitStatus() == QProcess::NormalExit;
}

} // namespace

// Returns the tool's exit code, or -1 when it crashed or ran out of time.
int xdotool(const QStringList &arguments)
{
    QProcess process;
    return runTool(process, QStringLiteral("xdotool"), arguments) ? process.exitCode() : -1;
}

// Empty on a crash or timeout. The exit code is not looked at, so a search without a match is
// simply empty output.
QString xdotoolOutput(const QStringList &arguments)
{
    QProcess process;
    if (!runTool(process, QStringLiteral("xdotool"), arguments))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QRect windowGeometry(quint64 window)
{
    // xwininfo's absolute position is the client area's (xdotool counts the
    // window manager's frame in twice).
    QProcess process;
    if (!runTool(process, QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)}))
        return {};
    // Each line is split at its first colon: "  Width: 460" is stored as "Width" with 460. Text
    // that is no number becomes 0, and so does a missing key, so an unknown window gives an empty
    // rectangle.
    QMap<QString, int> values;
    for (const QString &line : QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char(':'), 0, 0).trimmed();
        values.insert(key, line.section(QLatin1Char(':'), 1).trimmed().toInt());
    }
    return QRect(values.value(QStringLiteral("Absolute upper-left X")),
                 values.value(QStringLiteral("Absolute upper-left Y")), values.value(QStringLiteral("Width")),
                 values.value(QStringLiteral("Height")));
}

// Variables in extra override those inherited from the test. A timeout, a nonzero exit code or
// output that is not a JSON object gives an empty object.
QJsonObject diagnose(const QProcessEnvironment &extra)
{
    QProcess varnelo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));
    varnelo.setProcessEnvironment(environment);
    if (!runTool(varnelo, QStringLiteral(VARNELO_EXECUTABLE), {QStringLiteral("diagnose"), QStringLiteral("--json")},
                 diagnoseTimeoutMs)
        || varnelo.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(varnelo.readAllStandardOutput()).object();
}

QString screenshot(const QString &name)
{
    // The path is returned even when there is no screen and nothing was saved.
    const QString path = QStringLiteral(VARNELO_E2E_OUTPUT) + QLatin1Char('/') + name + QStringLiteral(".png");
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(path);
    return path;
}

Formats sampleClipboard()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(2, 2, 12, 12, QColor(200, 40, 40));
    // Painting has to end before the image is saved below.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {
        {QStringLiteral("text/plain"), QByteArrayLiteral("The user's own clipboard")},
        {QStringLiteral("text/html"), QByteArrayLiteral("<p>The <b>user's</b> own clipboard</p>")},
        {QStringLiteral("image/png"), png},
    };
}

// A folder holding one file per format (file name = format, '%' for '/').
static QString formatsFolder(const Formats &formats)
{
    // Process id and serial give each call its own folder, so two owners in one test do not
    // overwrite each other's files.
    static int serial = 0;
    const QString dir = QDir::temp().filePath(QStringLiteral("varnelo-e2e-clip-%1-%2")
                                                  .arg(QCoreApplication::applicationPid())
                                                  .arg(++serial));
    // An earlier run may have had the same process id; its leftover files would otherwise be
    // offered as extra formats.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
        QFile file(dir + QLatin1Char('/') + encoded(it.key()));
        if (file.open(QIODevice::WriteOnly))
            file.write(it.value());
    }
    return dir;
}

std::unique_ptr<ClipboardOwner> ClipboardOwner::clipboard(const Formats &formats)
{
    return std::unique_ptr<ClipboardOwner>(new ClipboardOwner({QStringLiteral("own"), formatsFolder(formats)}));
}

// Here the clipboard contents are prepared at the start, and copyNow() gives the cue later, at a
// moment the test picks.
std::unique_ptr<ClipboardOwner> ClipboardOwner::clipboardOnCue(const Formats &formats)
{
    return std::unique_ptr<ClipboardOwner>(new ClipboardOwner({QStringLiteral("own-on-cue"), formatsFolder(formats)}));
}

// False when no "owned" line comes in time. Other lines are read and dropped while waiting.
bool ClipboardOwner::copyNow()
{
    m_process->write("copy\n");
    // The event loop keeps turning: Varnelo's side sees the clipboard change hands.
    return QTest::qWaitFor([this] { return m_process->canReadLine() && m_process->readLine().trimmed() == "owned"; },
                           toolTimeoutMs);
}

std::unique_ptr<ClipboardOwner> ClipboardOwner::primarySelection()
{
    return std::unique_ptr<ClipboardOwner>(new ClipboardOwner({QStringLiteral("own-primary")}));
}

ClipboardOwner::ClipboardOwner(const QStringList &arguments) : m_process(std::make_unique<QProcess>())
{
    m_process->start(QStringLiteral(VARNELO_E2E_CLIPBOARD_TOOL), arguments);
    m_ready = m_process->waitForReadyRead(toolTimeoutMs) && m_process->readLine().trimmed() == "ready";
}

// A stopped process stays alive and keeps its clipboard ownership, but answers no request until
// resume().
void ClipboardOwner::stop()
{
    ::kill(pid_t(m_process->processId()), SIGSTOP);
}

void ClipboardOwner::resume()
{
    ::kill(pid_t(m_process->processId()), SIGCONT);
}

ClipboardManager::ClipboardManager() : m_process(std::make_unique<QProcess>())
{
    m_process->start(QStringLiteral(VARNELO_E2E_CLIPBOARD_MANAGER), QStringList());
    m_ready = m_process->waitForReadyRead(toolTimeoutMs) && m_process->readLine().trimmed() == "ready";
}

ClipboardManager::~ClipboardManager()
{
    m_process->kill();
    m_process->waitForFinished(3000);
}

int ClipboardManager::waitForSave(int timeoutMs)
{
    QByteArray line;
    // Each try takes at most one line, and lines other than "saved ..." are dropped. "saved 3"
    // gives 3, since the prefix is six characters long; -1 stands for a timeout and is below any
    // real count.
    if (!QTest::qWaitFor([&] { return m_process->canReadLine() && (line = m_process->readLine().trimmed()).startsWith("saved "); },
                         timeoutMs))
        return -1;
    return line.mid(6).toInt();
}

ClipboardOwner::~ClipboardOwner()
{
    // A stopped process does not act on the terminate request until it continues, so it is woken
    // first. On a running one this changes nothing.
    resume();
    m_process->terminate();
    if (!m_process->waitForFinished(3000)) {
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

// Reads the clipboard through a separate process, as another application would, rather than from
// this process's own copy. The result is empty on a timeout.
Formats readClipboardElsewhere()
{
    QTemporaryDir dir;
    QProcess process;
    process.start(QStringLiteral(VARNELO_E2E_CLIPBOARD_TOOL), {QStringLiteral("dump"), dir.path()});
    // The event loop keeps running: this process may own the clipboard and
    // has to answer the tool.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, toolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // The files are read into memory here, because the temporary folder is deleted on return.
    Formats formats;
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            formats.insert(decoded(name), file.readAll());
    }
    return formats;
}

} // namespace Desktop
