// A scripted stand-in for Varnelo's account service on 127.0.0.1, for trying
// the account features by hand and for end-to-end tests. It stops by itself
// after its lifetime.
//
//   varnelo-test-account-server --port 8787 --lifetime 300 --code 123456
//   varnelo config set accountURL http://127.0.0.1:8787
//   varnelo account signin rina@example.com     (type 123456)
#include "AccountTestServer.h"
#include "StreamBodies.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

// Copies the options into the server's script, starts listening, and then runs until the timer
// quits the event loop. Requests are answered from that loop, so nothing is served before exec()
// starts.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Scripted Varnelo account service on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption lifetime(QStringLiteral("lifetime"), QStringLiteral("Seconds until the server stops."),
                                      QStringLiteral("S"), QStringLiteral("120"));
    const QCommandLineOption code(QStringLiteral("code"), QStringLiteral("The sign-in code accepted."),
                                  QStringLiteral("CODE"), QStringLiteral("123456"));
    const QCommandLineOption linkPolls(QStringLiteral("link-polls"),
                                       QStringLiteral("Link waits answered without a token before sign-in."),
                                       QStringLiteral("N"), QStringLiteral("2"));
    const QCommandLineOption linkExpires(QStringLiteral("link-expires"),
                                         QStringLiteral("Sign-in links expire (410) instead of signing in."));
    const QCommandLineOption reply(QStringLiteral("reply"), QStringLiteral("The chat reply, streamed word by word."),
                                   QStringLiteral("TEXT"), QStringLiteral("Hello there."));
    const QCommandLineOption noPlan(QStringLiteral("no-plan"), QStringLiteral("Chat requests need a plan (402)."));
    parser.addOptions({port, lifetime, code, linkPolls, linkExpires, reply, noPlan});
    // Prints the help or an error and ends the process itself for --help or an unknown option, so
    // the code below sees only known options.
    parser.process(app);

    // Text that is not a number converts to 0 and is raised to 1 second; the upper bound is one
    // day, so 100000 becomes 86400.
    const int seconds = qBound(1, parser.value(lifetime).toInt(), 24 * 3600);
    AccountTestServer server(std::chrono::seconds{seconds});
    // The script is filled before listening, so the first request already meets the chosen
    // answers.
    server.script.code = parser.value(code);
    // A value of 0, or text that is not a number, makes the first link poll settle the sign-in.
    server.script.linkPolls = parser.value(linkPolls).toInt();
    server.script.linkExpires = parser.isSet(linkExpires);
    server.script.chatReply = StreamBodies::words(parser.value(reply));
    server.script.noPlan = parser.isSet(noPlan);
    if (!server.listen(quint16(parser.value(port).toUInt()))) {
        std::fprintf(stderr, "Could not listen on 127.0.0.1:%s\n", qPrintable(parser.value(port)));
        return 1;
    }
    std::printf("Varnelo account test server: %s (stops in %d s)\n", qPrintable(server.url().toString()), seconds);
    // Output to a pipe is buffered in blocks, so without the flush a calling script would wait for
    // the address, which it needs when the port was chosen freely.
    std::fflush(stdout);
    // Method and path of each request; never headers, so no token is shown.
    QObject::connect(&server, &AccountTestServer::requestReceived, &app, [&server] {
        // Relies on the request being in the list by the time the signal arrives, as last() needs
        // a list that is not empty.
        const RecordedRequest &request = server.requests().last();
        std::printf("%s %s\n", request.method.constData(), request.path.constData());
        std::fflush(stdout);
    });
    // Uses the same bounded number of seconds as the server's own lifetime, and quitting this way
    // makes the process return 0.
    QTimer::singleShot(std::chrono::seconds{seconds}, &app, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
