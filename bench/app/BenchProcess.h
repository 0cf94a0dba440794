#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

// What the application benchmarks share: a program started with folders of
// its own, and what the kernel counts of a running process.
namespace BenchProcess {

// A program with XDG folders of its own (runtime included), stopped when the
// object goes away.
struct Process
{
    QTemporaryDir dir;
    QProcess process;

    void start(const QString &program, const QStringList &arguments, const QMap<QString, QString> &extra = {});
    ~Process();
};

// Resident memory of a process in KiB; -1 when unknown.
qint64 residentKiB(qint64 pid);
// Context switches of every thread of the process, by thread name.
QMap<QString, qint64> switches(qint64 pid);
// Polls `condition` every `stepMs` until it holds (true) or `timeoutMs` passes.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs, int stepMs = 1);
// Runs the event loop until `condition` holds (true) or `timeoutMs` passes.
bool processEventsUntil(const std::function<bool()> &condition, int timeoutMs);
// Runs the event loop for `ms`.
void pause(int ms);

// What one measured run of the application gave.
struct Run
{
    qint64 idleKiB = -1;
    qint64 shownKiB = -1;
    qint64 hiddenKiB = -1; // a second after the last round closed the panel
    std::vector<double> latenciesMs;
    QMap<QString, qint64> idleSwitches;
};

// Prints a run under `label`.
void report(const char *label, const Run &run);

} // namespace BenchProcess
