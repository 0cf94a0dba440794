// Qt alone, on Wayland: a window is shown and gets a key, a second window is
// shown, and the application ends. Qt 6.4's Wayland display never destroys
// the compositor globals it bound (wl_compositor, wl_shm, wl_seat,
// wl_output...), and its xdg-shell plugin keeps the activation token request
// the second window makes once input has arrived: 880 bytes in 11 blocks.
// LeakSanitizer reaches Qt in these stacks only with fast_unwind_on_malloc=0:
// libwayland-client does the allocating. The key comes from the test
// keyboard (run-sway-session --keyboard) through its command pipe.
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>

#include <utility>

namespace {

class Window : public QRasterWindow
{
public:
    std::function<void()> keyPressed;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::white); }
    void keyPressEvent(QKeyEvent *) override
    {
        if (keyPressed)
            keyPressed();
    }
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    Window first;
    Window second;
    bool pressed = false;
    first.keyPressed = [&] {
        if (std::exchange(pressed, true))
            return;
        second.resize(200, 100);
        second.show();
        QObject::connect(&app, &QGuiApplication::focusWindowChanged, &app, [&app] {
            QTimer::singleShot(20, &app, &QCoreApplication::quit);
        });
    };
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, &first, [&first](QWindow *window) {
        if (window != &first)
            return;
        QFile keyboard(qEnvironmentVariable("VARNELO_TEST_KEYBOARD"));
        if (keyboard.open(QIODevice::WriteOnly))
            keyboard.write("tap a\n");
    });
    first.resize(200, 100);
    first.show();
    QTimer::singleShot(5000, &app, &QCoreApplication::quit);
    return app.exec();
}
