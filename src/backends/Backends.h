#pragma once

#include "ChatMessage.h"
#include "PreparedRequest.h"

class ConnectionCheck;
class QObject;
class StreamJob;

// The single entry points that route a request to the backend chosen in the
// settings (Config::currentProvider()) at the moment of the call.
namespace Backends {

// Streams the reply to `messages` from the current backend. `kind`
// ("rewrite", "reply", "meaning") reaches only the account service.
StreamJob *generate(const ChatMessages &messages, const QString &kind, QObject *parent = nullptr);

// Whether the current backend answers.
ConnectionCheck *checkCurrent(QObject *parent = nullptr);

// The complete request generate() would send now: method, address, headers
// with keys and tokens masked, and the JSON body. Empty when the Ollama server
// address is not usable.
QString describeRequest(const ChatMessages &messages, const QString &kind);

} // namespace Backends
