// The application ends while a request is still under way, as a command does
// when it has printed its answer or its failure. Qt's network thread may still
// be delivering that request's events then, so the network machinery must be
// gone while the application object is still whole: deleted only with the
// application's children, it meets an application object already half gone
// (a crash at exit, now and then).
//
// This test owns its application object, so it has its own main and reports
// through its exit status.
#include "HttpExchange.h"
#include "PreparedRequest.h"
#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTest>

#include <cstdio>
#include <memory>
#include <optional>

int main(int argc, char **argv)
{
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    TestHttpServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "The test server could not listen.\n");
        return 1;
    }
    server.enqueue(ScriptedResponse::silence());

    PreparedRequest request;
    request.method = "POST";
    request.url = server.url(QStringLiteral("/api/chat"));
    request.headers = {{"Content-Type", "application/json"}};
    request.body = "{}";
    new HttpExchange(request, app.get());
    if (!QTest::qWaitFor([&] { return server.requests().size() == 1; }, 10000)) {
        std::fprintf(stderr, "The request never reached the test server.\n");
        return 1;
    }

    const auto managers = app->findChildren<QNetworkAccessManager *>(Qt::FindDirectChildrenOnly);
    if (managers.size() != 1) {
        std::fprintf(stderr, "Expected one network access manager, found %lld.\n", qlonglong(managers.size()));
        return 1;
    }
    auto endedWithApplicationWhole = std::make_shared<std::optional<bool>>();
    // The manager is its own context: destroyed() reaches its own connections.
    QObject::connect(managers.first(), &QObject::destroyed, managers.first(), [endedWithApplicationWhole] {
        *endedWithApplicationWhole = QCoreApplication::instance() != nullptr;
    });
    app.reset();

    if (!endedWithApplicationWhole->has_value()) {
        std::fprintf(stderr, "The network access manager outlived the application.\n");
        return 1;
    }
    if (!**endedWithApplicationWhole) {
        std::fprintf(stderr, "The network access manager ended after the application object had let go of itself.\n");
        return 1;
    }
    std::printf("The network access manager ended while the application was whole.\n");
    return 0;
}
