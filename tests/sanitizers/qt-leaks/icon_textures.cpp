// Qt alone: a window shows an image under the software renderer and is
// destroyed. The image's texture and pixels stay behind.
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    if (!icon.save(dir.filePath(QStringLiteral("icon.png"))))
        return 2;
    {
        QQuickView view;
        view.setSource(QUrl::fromLocalFile(QStringLiteral(QT_LEAKS_DIR "/icon_textures.qml")));
        view.rootObject()->setProperty("picture", QUrl::fromLocalFile(dir.filePath(QStringLiteral("icon.png"))));
        view.show();
        QTimer::singleShot(500, &app, &QCoreApplication::quit);
        app.exec();
    }
    return 0;
}
