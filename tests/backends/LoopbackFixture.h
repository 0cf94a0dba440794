#pragma once

#include "TestHttpServer.h"
#include "TestSettings.h"
#include "Timeouts.h"

#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

// Isolated settings plus a loopback server that stands in for every backend:
// Gemini under "/v1beta/", xAI under "/v1/", the account service under
// "/svc" and Ollama at the root.
class LoopbackFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        qputenv("VARNELO_GEMINI_BASE_URL", server.url(QStringLiteral("/v1beta/")).toEncoded());
        qputenv("VARNELO_XAI_BASE_URL", server.url(QStringLiteral("/v1/")).toEncoded());
        settings.store().setString(QStringLiteral("accountURL"), server.url(QStringLiteral("/svc")).toString());
        settings.store().setString(QStringLiteral("ollamaURL"), server.url(QStringLiteral("/")).toString());
    }

    void TearDown() override
    {
        qunsetenv("VARNELO_GEMINI_BASE_URL");
        qunsetenv("VARNELO_XAI_BASE_URL");
        Timeouts::setScaleForTesting(1.0);
    }

    // A port on 127.0.0.1 where nothing listens.
    static quint16 closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

    TestSettings settings;
    TestHttpServer server{std::chrono::seconds(20)};
};
