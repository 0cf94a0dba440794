/*
 * Runs a real program as the target of a test and follows its window from outside through xdotool.
 * The factories prepare files, arguments and environment, launch the process and return without
 * waiting for it. A caller then uses waitForWindow, which stores the window id that activate
 * depends on. The test editor also writes a JSON report into the subject's folder, and report
 * reads it anew on each call. Destroying the subject ends its process.
 */
#include "Subject.h"

#include "Desktop.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>
#include <QUrl>

// The process is held by a plain pointer and has no Qt parent, so the destructor has to delete it.
Subject::Subject() : m_process(new QProcess) {}

void Subject::start(const QString &program, const QStringList &arguments, const QProcessEnvironment &extra)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // "config" becomes XDG_CONFIG_HOME and so on. Programs that follow these variables keep their
    // settings in the subject's folder and leave the user's own alone.
    for (const char *folder : {"config", "data", "cache", "state"}) {
        const QString path = m_dir.filePath(QString::fromLatin1(folder));
        QDir().mkpath(path);
        environment.insert(QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(folder).toUpper()), path);
    }
    // The extra variables go in last, so they win over both the inherited ones and the folders set
    // above.
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));
    m_process->setProcessEnvironment(environment);
    // The program's error output appears among the test's own, where it helps to explain a
    // failure.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(program, arguments);
}

Subject::~Subject()
{
    // Asking first gives the program a chance to close properly; one still running after three
    // seconds is killed. QProcess must not be deleted while its program runs, so the wait comes
    // before the delete.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    delete m_process;
}

qint32 Subject::pid() const
{
    return qint32(m_process->processId());
}

bool Subject::waitForWindow(int timeoutMs)
{
    // The factories do not check whether the launch worked, so a program that cannot be started
    // shows up here. The wait also has to come before pid(), which is 0 until the process runs.
    if (!m_process->waitForStarted(5000))
        return false;
    const QString pidText = QString::number(pid());
    return QTest::qWaitFor(
        [&] {
            const QString found = Desktop::xdotoolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                          QStringLiteral("--pid"), pidText});
            // xdotool prints one id per line and the first is taken: "4001\n4002" gives 4001.
            // Empty output converts to 0, which keeps the search going.
            const QString first = found.section(QLatin1Char('\n'), 0, 0).trimmed();
            m_window = first.toULongLong();
            return m_window != 0;
        },
        timeoutMs);
}

bool Subject::activate()
{
    // The id is set by waitForWindow, so calling this before a successful wait fails at once.
    if (!m_window)
        return false;
    Desktop::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(m_window)});
    // Key presses go to the active window, so success is reported only once the X server names
    // this window as active.
    return QTest::qWaitFor(
        [&] {
            return Desktop::xdotoolOutput({QStringLiteral("getactivewindow")}).trimmed().toULongLong() == m_window;
        },
        5000);
}

std::unique_ptr<Subject> Subject::editor(const QString &title, const QString &text, const QStringList &extra,
                                         bool accessible)
{
    QProcessEnvironment environment;
    if (accessible) {
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    } else {
        // No accessibility bus and no session bus: the editor has no tree.
        environment.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    }
    auto subject = std::make_unique<Subject>();
    // The caller's arguments follow these, so an `--at` of its own comes after the default
    // position.
    QStringList arguments{QStringLiteral("--title"), title, QStringLiteral("--text"), text,
                          QStringLiteral("--report"), subject->folder() + QStringLiteral("/report.json"),
                          QStringLiteral("--at"), QStringLiteral("120,140")};
    subject->start(QStringLiteral(VARNELO_E2E_EDITOR), arguments + extra, environment);
    return subject;
}

std::unique_ptr<Subject> Subject::mousepad(const QString &text)
{
    // The subject is created before it is started because its folder must exist for the note to be
    // written there.
    auto subject = std::make_unique<Subject>();
    const QString path = subject->folder() + QStringLiteral("/note.txt");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
    file.close();
    QProcessEnvironment environment;
    // The memory backend keeps GSettings within the process, so saved preferences are neither read
    // nor changed.
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    // Without `--disable-server` a Mousepad already running could open the file in its own
    // process, and the search by pid would find no window.
    subject->start(QStringLiteral("mousepad"), {QStringLiteral("--disable-server"), path}, environment);
    return subject;
}

std::unique_ptr<Subject> Subject::firefox(const QString &path)
{
    auto subject = std::make_unique<Subject>();
    const QString profile = subject->folder() + QStringLiteral("/profile");
    QDir().mkpath(profile);
    // Firefox reads user.js from the profile when it starts, so the file has to be complete and
    // closed before the launch.
    QFile prefs(profile + QStringLiteral("/user.js"));
    if (prefs.open(QIODevice::WriteOnly)) {
        // No first-run pages, no questions, nothing fetched from the network
        // (every connection would go to a proxy that is not there).
        prefs.write("user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                    "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
                    "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
                    "user_pref(\"startup.homepage_welcome_url\", \"\");\n"
                    "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
                    "user_pref(\"datareporting.healthreport.uploadEnabled\", false);\n"
                    "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n"
                    "user_pref(\"app.update.auto\", false);\n"
                    "user_pref(\"app.normandy.enabled\", false);\n"
                    "user_pref(\"extensions.update.enabled\", false);\n"
                    "user_pref(\"browser.safebrowsing.update.enabled\", false);\n"
                    "user_pref(\"network.captive-portal-service.enabled\", false);\n"
                    "user_pref(\"network.connectivity-service.enabled\", false);\n"
                    "user_pref(\"network.proxy.type\", 1);\n"
                    "user_pref(\"network.proxy.socks\", \"127.0.0.1\");\n"
                    "user_pref(\"network.proxy.socks_port\", 9);\n"
                    "user_pref(\"network.proxy.socks_remote_dns\", true);\n"
                    "user_pref(\"accessibility.force_disabled\", -1);\n");
    }
    prefs.close();
    QProcessEnvironment environment;
    // Firefox builds its accessibility tree only when asked to.
    environment.insert(QStringLiteral("GNOME_ACCESSIBILITY"), QStringLiteral("1"));
    environment.insert(QStringLiteral("MOZ_CRASHREPORTER_DISABLE"), QStringLiteral("1"));
    // A separate instance keeps the page from being handed to a Firefox already running, whose
    // window would not belong to this pid.
    subject->start(QStringLiteral("firefox-esr"),
                   {QStringLiteral("--no-remote"), QStringLiteral("--new-instance"), QStringLiteral("--profile"),
                    profile, QUrl::fromLocalFile(path).toString()},
                   environment);
    return subject;
}

QJsonObject Subject::report() const
{
    QFile file(m_dir.filePath(QStringLiteral("report.json")));
    // A report that is absent or not yet valid JSON gives an empty object, so callers can poll for
    // the value they need.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}
