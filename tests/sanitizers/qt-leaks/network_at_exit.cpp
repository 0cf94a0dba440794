// Qt alone: the application ends while a request is still under way. Its
// network thread's objects stay behind (about 5 KB in 52 blocks, in most runs).
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTimer>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTcpServer server; // takes the connection and never answers
    if (!server.listen(QHostAddress::LocalHost))
        return 2;
    auto *manager = new QNetworkAccessManager(&app);
    const QUrl address(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    manager->post(request, QByteArray("{}"));
    QObject::connect(&server, &QTcpServer::newConnection, &app, [&app] {
        QTimer::singleShot(20, &app, &QCoreApplication::quit);
    });
    return app.exec();
}
