#pragma once

#include "ChatMessage.h"
#include "PreparedRequest.h"

#include <QStringList>

#include <optional>

class BackendError;
class ConnectionCheck;
class ModelListJob;
class NetworkError;
class QObject;
class StreamJob;

// The client of an Ollama server (the local Ollama app or an office server),
// at Config::serverURL() with the model Config::model(). Every operation reads
// the settings when it is called; nothing is kept between calls.
namespace OllamaClient {

// Streams the reply to `messages` from "api/chat". Failures: OllamaError
// (http, server, notRunning) or a transport error passed on unchanged.
StreamJob *stream(const ChatMessages &messages, QObject *parent = nullptr);

// Starts loading the model with a one-token request and returns at once; the
// answer and any error are ignored. `messages` is the rewrite message list for
// an empty input (the writing engine composes it).
void warmUp(const ChatMessages &messages);

// Whether "api/version" answers 200 within 3 seconds.
ConnectionCheck *isRunning(QObject *parent = nullptr);

// The names in "api/tags", sorted by code point.
ModelListJob *installedModels(QObject *parent = nullptr);

// The requests the operations send; nullopt when the server address is not an
// http(s) address with a host (the operations then report notRunning).
std::optional<PreparedRequest> chatRequest(const ChatMessages &messages);
std::optional<PreparedRequest> warmUpRequest(const ChatMessages &messages);
std::optional<PreparedRequest> versionRequest();
std::optional<PreparedRequest> tagsRequest();

// The error a transport failure before the response becomes: the four
// "unreachable" cases are notRunning, anything else (a timeout included) is
// passed on unchanged.
BackendError sendFailure(const NetworkError &error);

} // namespace OllamaClient
