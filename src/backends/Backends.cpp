/*
 * Reads the provider from the settings on each call and passes the work on. Ollama has its own
 * client; the other providers share CloudClient, built for that one call and then dropped, so no
 * state is kept here.
 */
#include "Backends.h"

#include "CloudClient.h"
#include "Config.h"
#include "ConnectionCheck.h"
#include "OllamaClient.h"
#include "StreamJob.h"

namespace Backends {

namespace {

CloudClient cloudClient(Config::Provider provider)
{
    switch (provider) {
    case Config::Provider::gemini:
        return CloudClient::gemini();
    case Config::Provider::grok:
        return CloudClient::grok();
    // Any provider other than these two gets the account service. Callers must take Ollama out
    // first, as it would land here too.
    default:
        return CloudClient::account();
    }
}

} // namespace

StreamJob *generate(const ChatMessages &messages, const QString &kind, QObject *parent)
{
    const Config::Provider provider = Config::currentProvider();
    if (provider == Config::Provider::ollama)
        return OllamaClient::stream(messages, parent);
    return cloudClient(provider).stream(messages, kind, parent);
}

ConnectionCheck *checkCurrent(QObject *parent)
{
    const Config::Provider provider = Config::currentProvider();
    if (provider == Config::Provider::ollama)
        return OllamaClient::isRunning(parent);
    return cloudClient(provider).checkConnection(parent);
}

QString describeRequest(const ChatMessages &messages, const QString &kind)
{
    const Config::Provider provider = Config::currentProvider();
    if (provider == Config::Provider::ollama) {
        // Only Ollama can come back without a request, when its address is unusable; a CloudClient
        // has one even without a key.
        const auto request = OllamaClient::chatRequest(messages);
        return request ? request->describe() : QString();
    }
    return cloudClient(provider).streamRequest(messages, kind).describe();
}

} // namespace Backends
