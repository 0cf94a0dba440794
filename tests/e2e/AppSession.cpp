/*
 * Starts and stops the processes of the end-to-end tests, and reads Varnelo's windows from outside
 * through xdotool and the AT-SPI accessibility bus. The server constructors block until their
 * child prints a line with its address, from which the URL is taken. VarneloApp builds the
 * environment afresh at each launch, so extra variables must be set before start() or run().
 * Window and accessibility queries look for the process id of the program begun by start(), not of
 * one begun by run().
 */
#include "AppSession.h"

#include "Desktop.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTest>

#include <atspi/atspi.h>

#include <csignal>

ModelServer::ModelServer(const QString &reply, int pieceDelayMs)
{
    // Port 0 is requested and the real address is read back from the server's output, so tests
    // need no fixed port.
    m_process.start(QStringLiteral(VARNELO_E2E_MODEL_SERVER),
                    {QStringLiteral("--ollama-port"), QStringLiteral("0"), QStringLiteral("--reply"), reply,
                     QStringLiteral("--piece-delay-ms"), QString::number(pieceDelayMs), QStringLiteral("--lifetime"),
                     QStringLiteral("120")});
    // Also false when the process fails to start or ends without output, so a failure need not use
    // up the ten seconds.
    if (!m_process.waitForReadyRead(10000))
        return;
    // "Ollama http://127.0.0.1:PORT/"
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    // Takes what follows the last space of the line, which is the address without the server's
    // label.
    m_url = QUrl(line.section(QLatin1Char(' '), -1));
}

ModelServer::~ModelServer()
{
    // Asks first and kills after three seconds. The last wait collects the ended child, so that
    // the QProcess is not destroyed while its program still runs.
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

GeminiServer::GeminiServer(const QString &reply, const QString &key)
{
    m_process.start(QStringLiteral(VARNELO_E2E_MODEL_SERVER),
                    {QStringLiteral("--openai-port"), QStringLiteral("0"), QStringLiteral("--reply"), reply,
                     QStringLiteral("--piece-delay-ms"), QStringLiteral("40"), QStringLiteral("--key"), key,
                     QStringLiteral("--log-requests"), QStringLiteral("--lifetime"), QStringLiteral("120")});
    if (!m_process.waitForReadyRead(10000))
        return;
    // "openai http://127.0.0.1:PORT/"
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    // The printed address ends in a slash, so the result is its root plus "v1beta/". The trailing
    // slash matters: without it, resolving a relative path against this URL would replace "v1beta"
    // instead of adding to it.
    m_baseURL = QUrl(line.section(QLatin1Char(' '), -1)).resolved(QUrl(QStringLiteral("v1beta/")));
}

GeminiServer::~GeminiServer()
{
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QStringList GeminiServer::requests()
{
    // Takes only complete lines that have already arrived and does not wait. Output reaches the
    // buffer while events are processed, so a request made just now may appear only in a later
    // call. Lines add up in m_requests, and each call returns the whole list.
    while (m_process.canReadLine())
        m_requests << QString::fromUtf8(m_process.readLine()).trimmed();
    return m_requests;
}

VarneloApp::VarneloApp()
{
    // These names must match the list in environment(), which points the XDG variables at the same
    // folders.
    for (const char *folder : {"config", "data", "cache", "state", "runtime"})
        QDir().mkpath(m_dir.filePath(QString::fromLatin1(folder)));
    // The XDG base directory rules want a runtime folder that only its owner can use, mode 0700.
    QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

void VarneloApp::setEnvironmentVariable(const QString &name, const QString &value)
{
    m_extraEnvironment.insert(name, value);
}

VarneloApp::~VarneloApp()
{
    // Runs before the members are destroyed, so the program has been stopped by the time m_dir
    // removes the folders it works in.
    if (m_process.state() != QProcess::NotRunning) {
        terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

QProcessEnvironment VarneloApp::environment() const
{
    // Starts from the test's own environment so that things like the display and the session bus
    // carry over; the inserts below replace single variables.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *folder : {"config", "data", "cache", "state", "runtime"}) {
        // "config" gives XDG_CONFIG_HOME, while "runtime" is the exception and gives
        // XDG_RUNTIME_DIR.
        environment.insert(QStringLiteral("XDG_%1_%2")
                               .arg(QString::fromLatin1(folder).toUpper(),
                                    QString::fromLatin1(folder) == QStringLiteral("runtime") ? QStringLiteral("DIR")
                                                                                              : QStringLiteral("HOME")),
                           m_dir.filePath(QString::fromLatin1(folder)));
    }
    // So the tests can read what the panel shows.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // Inserted last, so a variable set by the test wins over any of the same name above.
    environment.insert(m_extraEnvironment);
    return environment;
}

int VarneloApp::run(const QStringList &arguments, int timeoutMs)
{
    // A process of its own, apart from m_process, so a command can run while the tray application
    // is up. Both get the same folders and so the same socket path.
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(VARNELO_EXECUTABLE), arguments);
    const bool ended = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    // Read before the kill below, so a run that hangs still leaves what it had printed.
    m_lastOutput = QString::fromUtf8(process.readAll());
    if (!ended) {
        process.kill();
        process.waitForFinished(3000);
        return -1;
    }
    // An exit code means something only after a normal exit; death by a signal is reported as -1
    // as well.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool VarneloApp::start()
{
    m_process.setProcessEnvironment(environment());
    m_process.start(QStringLiteral(VARNELO_EXECUTABLE), {});
    if (!m_process.waitForStarted(5000))
        return false;
    // Ready once its socket takes connections (a file left by a crashed copy does not).
    const QString socket = m_dir.filePath(QStringLiteral("runtime/varnelo.socket"));
    // Every probe uses a new socket and may block for up to 200 ms.
    const auto listening = [&] {
        QLocalSocket probe;
        probe.connectToServer(socket);
        return probe.waitForConnected(200);
    };
    // The wait ends early if the program dies, and the second isRunning() tells that case from a
    // socket that answers.
    return QTest::qWaitFor([&] { return !isRunning() || listening(); }, 15000) && isRunning();
}

qint32 VarneloApp::pid() const
{
    // QProcess reports 0 here when no program is running.
    return qint32(m_process.processId());
}

bool VarneloApp::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

int VarneloApp::waitForExit(int timeoutMs)
{
    if (!QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs))
        return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

void VarneloApp::terminate()
{
    // The check is essential: pid() is 0 without a running program, and kill() with 0 would signal
    // the whole process group, the test included.
    if (isRunning())
        ::kill(pid_t(pid()), SIGTERM);
}

void VarneloApp::crash()
{
    if (isRunning())
        ::kill(pid_t(pid()), SIGKILL);
    // SIGKILL cannot be caught, so the program gets no chance to clean up. Unlike terminate(),
    // this waits for the end, so a test can start again straight afterwards.
    m_process.waitForFinished(5000);
}

quint64 VarneloApp::visibleWindow(const QString &title) const
{
    const QString found = Desktop::xdotoolOutput(
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid())});
    for (const QString &line : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const quint64 window = line.trimmed().toULongLong();
        // Qt's helper windows and the tray icon are small; a real window is not.
        if (Desktop::windowGeometry(window).width() < 100)
            continue;
        // The whole title must match once the newline printed by xdotool is trimmed; part of a
        // title is not enough.
        if (title.isEmpty()
            || Desktop::xdotoolOutput({QStringLiteral("getwindowname"), QString::number(window)}).trimmed() == title)
            return window;
    }
    return 0;
}

namespace {

// Adds an element's name and its text content separately, so one string can appear twice in the
// list. The depth limit ends the walk should the tree be broken or loop back on itself.
void collectTexts(AtspiAccessible *accessible, QStringList &texts, int depth)
{
    if (!accessible || depth > 40)
        return;
    GError *error = nullptr;
    if (gchar *name = atspi_accessible_get_name(accessible, &error)) {
        if (*name)
            texts << QString::fromUtf8(name);
        g_free(name);
    }
    // GLib wants the error pointer to be null before it is passed on again, so it is cleared after
    // each call that may set it.
    g_clear_error(&error);
    if (AtspiText *text = atspi_accessible_get_text_iface(accessible)) {
        // An end offset of -1 means up to the end of the text.
        if (gchar *content = atspi_text_get_text(text, 0, -1, &error)) {
            if (*content)
                texts << QString::fromUtf8(content);
            g_free(content);
        }
        g_clear_error(&error);
        g_object_unref(text);
    }
    // A failed count is -1, which simply skips the loop.
    const gint children = atspi_accessible_get_child_count(accessible, &error);
    g_clear_error(&error);
    for (gint i = 0; i < children; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(accessible, i, &error);
        g_clear_error(&error);
        // The child may be null if it vanished since the count; the recursive call returns at once
        // then, and only a real child is released.
        collectTexts(child, texts, depth + 1);
        if (child)
            g_object_unref(child);
    }
}

void collectElements(AtspiAccessible *accessible, QList<ShownElement> &elements, int depth)
{
    if (!accessible || depth > 40)
        return;
    GError *error = nullptr;
    // Fields whose query fails keep their defaults, so an element without a component interface is
    // still listed, with a null frame.
    ShownElement element;
    element.role = int(atspi_accessible_get_role(accessible, &error));
    g_clear_error(&error);
    if (gchar *name = atspi_accessible_get_name(accessible, &error)) {
        element.name = QString::fromUtf8(name);
        g_free(name);
    }
    g_clear_error(&error);
    if (AtspiComponent *component = atspi_accessible_get_component_iface(accessible)) {
        if (AtspiRect *rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error)) {
            element.frame = QRect(rect->x, rect->y, rect->width, rect->height);
            g_free(rect);
        }
        g_clear_error(&error);
        g_object_unref(component);
    }
    if (AtspiStateSet *states = atspi_accessible_get_state_set(accessible)) {
        // Both states are required: VISIBLE alone can hold for an element whose parent is hidden,
        // while SHOWING also covers its ancestors.
        element.showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING)
                          && atspi_state_set_contains(states, ATSPI_STATE_VISIBLE);
        g_object_unref(states);
    }
    // Added before its children are visited, which gives the list its parent-first order.
    elements << element;
    const gint children = atspi_accessible_get_child_count(accessible, &error);
    g_clear_error(&error);
    for (gint i = 0; i < children; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(accessible, i, &error);
        g_clear_error(&error);
        collectElements(child, elements, depth + 1);
        if (child)
            g_object_unref(child);
    }
}

// Walks the accessibility tree of every application the bus lists for `pid`.
template<typename Collect>
void forEachOwnApplication(qint32 pid, Collect collect)
{
    AtspiAccessible *desktop = atspi_get_desktop(0);
    GError *error = nullptr;
    const gint apps = atspi_accessible_get_child_count(desktop, &error);
    g_clear_error(&error);
    for (gint i = 0; i < apps; ++i) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, &error);
        g_clear_error(&error);
        if (!app)
            continue;
        // Goes on after a match, because one process may be listed on the bus more than once.
        if (qint32(atspi_accessible_get_process_id(app, &error)) == pid)
            collect(app);
        g_clear_error(&error);
        g_object_unref(app);
    }
    g_object_unref(desktop);
}

} // namespace

QList<ShownElement> VarneloApp::shownElements() const
{
    // The live tree is walked anew on each call, so the list is a snapshot that later changes in
    // the windows do not reach.
    QList<ShownElement> elements;
    forEachOwnApplication(pid(), [&](AtspiAccessible *app) { collectElements(app, elements, 0); });
    return elements;
}

QStringList VarneloApp::shownTexts() const
{
    QStringList texts;
    forEachOwnApplication(pid(), [&](AtspiAccessible *app) { collectTexts(app, texts, 0); });
    return texts;
}
