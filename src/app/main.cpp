#include "Application.h"
#include "CommandLine.h"
#include "Platform.h"
#include "SessionEnvironment.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Subcommands that look at the desktop need a connection to the display;
// the others run anywhere, also without one.
bool needsDesktop(int argc, char **argv)
{
    return argc > 1 && std::strcmp(argv[1], "diagnose") == 0;
}

// Subcommands that speak to the running copy.
bool isInstanceCommand(int argc, char **argv)
{
    return argc > 1
        && (std::strcmp(argv[1], "toggle") == 0 || std::strcmp(argv[1], "settings") == 0
            || std::strcmp(argv[1], "tap") == 0);
}

// The command line speaks to people in whole sentences of its own; Qt's
// diagnostics (a display that cannot be opened, a missing runtime folder)
// would only bury them.
void quietQtMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Varnelo"));
    // Without a subcommand Varnelo runs as the tray application.
    if (argc == 1)
        return runApplication(argc, argv);

    qInstallMessageHandler(quietQtMessages);
    if (isInstanceCommand(argc, argv))
        return runInstanceCommand(argc, argv);

    std::unique_ptr<QCoreApplication> app;
    if (needsDesktop(argc, argv)) {
        // Without a reachable display Qt falls back to drawing nowhere, and
        // the platform then says plainly that the desktop features are off.
        const QByteArray qtPlatforms = SessionEnvironment::current().qtPlatforms(Platform::waylandBuiltIn());
        if (!qtPlatforms.isEmpty())
            qputenv("QT_QPA_PLATFORM", qtPlatforms + ";offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    CommandLine commandLine;
    QObject::connect(&commandLine, &CommandLine::finished, app.get(),
                     [](int status) { QCoreApplication::exit(status); });
    commandLine.start(QCoreApplication::arguments().mid(1));
    return QCoreApplication::exec();
}
