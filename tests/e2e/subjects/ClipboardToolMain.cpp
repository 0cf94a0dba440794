// Another application's side of the clipboard for the end-to-end tests.
//
//   varnelo-e2e-clipboard own DIR      takes the clipboard with every file of
//                                      DIR as a format (file name = format,
//                                      '%' for '/'), prints "ready", stays
//   varnelo-e2e-clipboard own-on-cue DIR  prints "ready", and takes the
//                                      clipboard like "own" when a line arrives
//                                      on its standard input, then prints "owned"
//   varnelo-e2e-clipboard own-primary  takes the primary selection, stays
//   varnelo-e2e-clipboard dump DIR     writes every clipboard format to DIR
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

QString fileNameFor(QString format)
{
    return format.replace(QLatin1Char('/'), QLatin1Char('%'));
}

QString formatFor(QString fileName)
{
    return fileName.replace(QLatin1Char('%'), QLatin1Char('/'));
}

// Every file of `dir` as a format.
QMimeData *mimeFrom(const QDir &dir)
{
    auto *mime = new QMimeData;
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            mime->setData(formatFor(name), file.readAll());
    }
    return mime;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    const QString mode = args.at(1);
    QClipboard *clipboard = QGuiApplication::clipboard();

    if (mode == QLatin1String("own") && args.size() == 3) {
        clipboard->setMimeData(mimeFrom(QDir(args.at(2))), QClipboard::Clipboard);
        std::printf("ready\n");
        std::fflush(stdout);
        return app.exec();
    }
    if (mode == QLatin1String("own-on-cue") && args.size() == 3) {
        const QDir dir(args.at(2));
        QSocketNotifier cue(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&cue, &QSocketNotifier::activated, &app, [&] {
            char buffer[64];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0 || !cue.isEnabled())
                return;
            cue.setEnabled(false);
            clipboard->setMimeData(mimeFrom(dir), QClipboard::Clipboard);
            std::printf("owned\n");
            std::fflush(stdout);
        });
        std::printf("ready\n");
        std::fflush(stdout);
        return app.exec();
    }
    if (mode == QLatin1String("own-primary")) {
        clipboard->setText(QStringLiteral("primary"), QClipboard::Selection);
        std::printf("ready\n");
        std::fflush(stdout);
        return app.exec();
    }
    if (mode == QLatin1String("dump") && args.size() == 3) {
        const QDir dir(args.at(2));
        const QMimeData *mime = clipboard->mimeData(QClipboard::Clipboard);
        if (!mime)
            return 1;
        for (const QString &format : mime->formats()) {
            QFile file(dir.filePath(fileNameFor(format)));
            if (file.open(QIODevice::WriteOnly))
                file.write(mime->data(format));
        }
        return 0;
    }
    return 2;
}
