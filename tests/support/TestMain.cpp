// The main of every test executable: a real Qt application object, so timers,
// sockets and signals run on a real event loop during the tests.
#include "TestHome.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    // Tests draw nothing on screen unless they ask for a display themselves.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing a test does may touch the settings of the person running it.
    QTemporaryDir home;
    useTestHome(home);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
