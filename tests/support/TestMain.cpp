// The main of every test executable: a real Qt application object, so timers,
// sockets and signals run on a real event loop during the tests.
#include <QGuiApplication>

#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
