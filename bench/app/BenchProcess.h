#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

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

} // namespace BenchProcess
