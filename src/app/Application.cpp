#include "Application.h"

#include "AppDelegate.h"
#include "Bundle.h"
#include "ChatPanelControl.h"
#include "InputMethodChoice.h"
#include "InstanceChannel.h"
#include "InstanceLock.h"
#include "Platform.h"
#include "RendererChoice.h"
#include "SessionEnvironment.h"
#include "SecretJob.h"
#include "Secrets.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"
#include "Updates.h"
#include "Workspace.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// How long a second start keeps knocking at a copy that holds the lock: one
// that is just starting may not listen yet.
constexpr int handOverPatienceMs = 2000;
constexpr int handOverRetryMs = 200;

// A copy runs but could not be reached: the second start says so rather
// than ending silently as if it had handed over.
int copyNotAnswering()
{
    std::fprintf(stderr, "Varnelo is already running but does not answer. Quit it from its tray menu (or end "
                         "its process), then start Varnelo again.\n");
    return 1;
}

// Asks the copy that holds the lock to come forward, again for a while when
// it does not answer yet.
bool reachRunningCopy()
{
    QElapsedTimer waited;
    waited.start();
    while (!InstanceChannel::send(InstanceChannel::Request::reopen)) {
        if (waited.elapsed() >= handOverPatienceMs)
            return false;
        QThread::msleep(handOverRetryMs);
    }
    return true;
}

// Another copy runs: it comes forward (it opens its settings on the help
// page, or its permission window), and this one ends without showing anything.
int handOver(Platform *platform)
{
    if (InstanceChannel::send(InstanceChannel::Request::reopen))
        return 0;
    if (platform) {
        Workspace &workspace = platform->workspace();
        const auto others = workspace.runningApplications(workspace.ownIdentifier().value_or(QString()));
        if (const auto other = otherInstance(others, qint32(QCoreApplication::applicationPid())))
            workspace.activate(*other);
    }
    return copyNotAnswering();
}

} // namespace

int runApplication(int &argc, char **argv)
{
    // Held until the process ends.
    static InstanceLock lock;
    if (lock.state() == InstanceLock::State::heldElsewhere) {
        QCoreApplication app(argc, argv);
        return reachRunningCopy() ? 0 : copyNotAnswering();
    }

    const SessionEnvironment session = SessionEnvironment::current();
    const QByteArray qtPlatforms = session.qtPlatforms(Platform::waylandBuiltIn());
    if (!qtPlatforms.isEmpty())
        qputenv("QT_QPA_PLATFORM", qtPlatforms);
    RendererChoice::apply(session);
    InputMethodChoice::apply();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const std::unique_ptr<Platform> platform = Platform::create();

    Workspace &workspace = platform->workspace();
    const auto ownCopies = workspace.runningApplications(workspace.ownIdentifier().value_or(QString()));
    if (anotherInstanceRunning(lock.state(), ownCopies, qint32(QCoreApplication::applicationPid())))
        return handOver(platform.get());

    InstanceChannel channel;
    // Without the socket Varnelo still runs, and the channel tries again;
    // until then "toggle", "settings" and the hand-over from a second start
    // are unavailable.
    channel.listen();

    Updates updates(Updates::builtInFeed(), Bundle::version());
    Platform &desktop = *platform;
    AppDelegate delegate(
        desktop, [&desktop](ChatViewModel &vm) { return makeChatPanel(vm, desktop); }, updates);
    QObject::connect(&channel, &InstanceChannel::requested, &delegate, &AppDelegate::handle);
    QObject::connect(&delegate, &AppDelegate::terminated, &app, [] { QCoreApplication::quit(); });
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &delegate, &AppDelegate::quit);

    // The keys and the sign-in are read (and moved out of the settings file)
    // before anything needs them; a keyring that can't be used leaves them
    // unset rather than read from the file.
    SecretJob *secrets = Secrets::shared().load(&delegate);
    const auto launch = [&delegate, secrets] {
        secrets->deleteLater();
        delegate.applicationDidFinishLaunching();
    };
    QObject::connect(secrets, &SecretJob::finished, &delegate, launch);
    QObject::connect(secrets, &SecretJob::failed, &delegate, launch);
    return QApplication::exec();
}

int runInstanceCommand(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2) {
        std::fprintf(stderr, "varnelo: %s takes no arguments; see varnelo --help.\n", argv[1]);
        return 2;
    }
    const auto request = InstanceChannel::requestFromName(QString::fromLocal8Bit(argv[1]))
                             .value_or(InstanceChannel::Request::toggle);
    if (InstanceChannel::send(request))
        return 0;
    std::fprintf(stderr, "Varnelo is not running. Start it with the command varnelo (without a subcommand), "
                         "then try again.\n");
    return 1;
}
