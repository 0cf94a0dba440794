/*
 * Starts a program in folders of its own, reads what the kernel counts about it under /proc, waits
 * for conditions and prints the results of a run. A benchmark starts its editor and the
 * application through Process, takes memory figures with residentKiB(), and calls switches()
 * before and after an idle period to subtract one from the other. It collects these in a Run for
 * report(). waitUntil() blocks the thread between checks, while processEventsUntil() and pause()
 * keep Qt events flowing.
 */
#include "BenchProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace BenchProcess {

void Process::start(const QString &program, const QStringList &arguments, const QMap<QString, QString> &extra)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // "config" becomes XDG_CONFIG_HOME, pointing at dir/config.
    for (const char *folder : {"config", "data", "cache", "state"}) {
        QDir().mkpath(dir.filePath(QString::fromLatin1(folder)));
        environment.insert(QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(folder).toUpper()),
                           dir.filePath(QString::fromLatin1(folder)));
    }
    QDir().mkpath(dir.filePath(QStringLiteral("runtime")));
    // The XDG rules want the runtime folder open to its owner alone, mode 0700.
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    // Inserted last so that a caller's value wins: the GNOME benchmark puts the session's
    // XDG_RUNTIME_DIR back this way.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    // Callers ask for processId() right after start(), and it is 0 until the process runs.
    process.waitForStarted();
}

// This body runs before the members are destroyed, so the program has stopped by the time `dir`
// removes its folders. One that ignores the request to terminate for 5 seconds is killed.
Process::~Process()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmRSS:   51200 kB" loses its 6-character label and the padding, and the first word
        // gives 51200.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Context switches of every thread of the process, by thread name.
QMap<QString, qint64> switches(qint64 pid)
{
    QMap<QString, qint64> result;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + QLatin1Char('/') + task + QStringLiteral("/status"));
        // A thread can end between the listing and this open; it is then left out.
        if (!status.open(QIODevice::ReadOnly))
            continue;
        QString name;
        qint64 count = 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Name:"))
                name = QString::fromUtf8(line.mid(5).trimmed());
            else if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                count += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        // The thread id keeps threads of the same name apart, as in "name/1234".
        result[name + QLatin1Char('/') + task] += count;
    }
    return result;
}

// Tests the condition before looking at the time, so one that already holds succeeds even with a
// timeout of 0.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs, int stepMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(stepMs);
    }
    return true;
}

// Handlers run inside this loop, so a condition can wait for what a signal changes, such as a
// D-Bus report of a shown window.
bool processEventsUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void pause(int ms)
{
    // The condition never holds, so the timeout alone ends the wait.
    processEventsUntil([] { return false; }, ms);
}

void report(const char *label, const Run &run)
{
    std::printf("%s\n", label);
    std::printf("  resident memory, idle with the panel created: %.1f MB\n", double(run.idleKiB) / 1024.0);
    std::printf("  resident memory after the panel was shown:    %.1f MB\n", double(run.shownKiB) / 1024.0);
    if (run.hiddenKiB >= 0)
        std::printf("  resident memory after it was shown and hidden: %.1f MB\n", double(run.hiddenKiB) / 1024.0);
    if (!run.idleSwitches.isEmpty()) {
        qint64 total = 0;
        for (qint64 count : run.idleSwitches)
            total += count;
        std::printf("  wake-ups (context switches) while idle: %lld in all\n", static_cast<long long>(total));
        for (auto it = run.idleSwitches.cbegin(); it != run.idleSwitches.cend(); ++it) {
            // Threads that stayed asleep are left out of the list.
            if (it.value() > 0)
                std::printf("    %-28s %lld\n", qPrintable(it.key()), static_cast<long long>(it.value()));
        }
    }
    if (!run.latenciesMs.empty()) {
        std::vector<double> sorted = run.latenciesMs;
        std::sort(sorted.begin(), sorted.end());
        std::printf("  second tap released -> panel's first frame: median %.1f ms, min %.1f ms, max %.1f ms "
                    "(%zu rounds)\n",
                    sorted[sorted.size() / 2], sorted.front(), sorted.back(), sorted.size());
    }
}

} // namespace BenchProcess
