/*
 * Tells whether the tests can run in this session, passes commands to the test keyboard and runs
 * helper programs, reporting failure through return values instead of failing the test itself.
 */
#include "WaylandSession.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace WaylandSession {

std::optional<QString> whyUnavailable()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sway")).isEmpty())
        return QStringLiteral("sway is not installed");
    if (!qEnvironmentVariableIsSet("VARNELO_E2E_SESSION") || !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return QStringLiteral("not inside tests/e2e/run-sway-session");
    return std::nullopt;
}

bool keyboard(const QByteArray &command)
{
    QFile pipe(qEnvironmentVariable("VARNELO_TEST_KEYBOARD"));
    // Unbuffered, so write() reports what the pipe took and not what Qt holds in a buffer.
    if (!pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray line = command + '\n';
    return pipe.write(line) == line.size();
}

std::optional<Finished> run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    // A crash becomes -1, which callers comparing with 0 treat as failure; its output so far is
    // still returned.
    return Finished{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                    process.readAllStandardOutput()};
}

} // namespace WaylandSession
