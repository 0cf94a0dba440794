// A plain window for the sway tests: `varnelo-e2e-sway-window TITLE APP-ID`
// shows one window with that title, its app_id set to APP-ID.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

namespace {

class Window : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(40, 90, 160)); }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    qputenv("QT_QPA_PLATFORM", "wayland");
    QGuiApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QString::fromLocal8Bit(argv[2]));
    Window window;
    window.setTitle(QString::fromLocal8Bit(argv[1]));
    window.resize(400, 300);
    window.show();
    return QGuiApplication::exec();
}
