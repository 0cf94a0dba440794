#pragma once

#include "ChatMessage.h" // ChatMessage and ChatMessages, from varnelo_backends
#include "OutputLanguage.h"
#include "Tone.h"

#include <QJsonArray>

#include <optional>

// Prompt composition: the message lists of the three request kinds.
// Every function is pure: it reads no settings; callers pass the tone and the
// language. Every list is one "system" message, worked examples as
// alternating "user"/"assistant" messages, then the real "user" request.
namespace Prompts {

// The list as every backend sends it: a JSON array of objects with exactly the
// string members "role" and "content", in list order.
QJsonArray toJson(const ChatMessages &messages);

// A worked example of the rewrite list: what the user typed, what to write.
struct RewriteExample
{
    QString input;
    QString output;
};

// A worked example of the reply list.
struct ReplyExample
{
    QString receivedMessage;
    QString idea;
    QString reply;
};

// The seven rewrite examples and the two reply examples, in the order sent.
const QList<RewriteExample> &rewriteExamples();
const QList<ReplyExample> &replyExamples();

// The constant English instructions behind the system messages
// (2,213 and 1,819 characters).
const QString &rewriteBasePrompt();
const QString &replyBasePrompt();

// The tone's instruction sentence.
QString toneSentence(Tone tone);

// System content of a rewrite: the "OUTPUT LANGUAGE: " header for `language`,
// then the rewrite base prompt.
QString rewriteSystemPrompt(const OutputLanguage &language);
// Content of one rewrite "user" message. `input` is used exactly as passed;
// no language means English.
QString rewriteUserMessage(const QString &input, std::optional<Tone> tone = std::nullopt,
                           const std::optional<OutputLanguage> &language = std::nullopt);
// The 16-message rewrite list. The panel passes the trimmed idea.
ChatMessages rewriteMessages(const QString &input, std::optional<Tone> tone, const OutputLanguage &language);
// The warm-up list of the Ollama client: the rewrite list of an empty input,
// no tone, English.
ChatMessages warmUpMessages();

// Content of one reply "user" message. An empty idea asks for a suggestion;
// `languageText` is a language row's `prompt`.
QString replyUserMessage(const QString &receivedMessage, const QString &idea, const QString &languageText);
// The 6-message reply list; a tone adds "\nTone: <sentence>" to the last message.
ChatMessages replyMessages(const QString &receivedMessage, const QString &idea, std::optional<Tone> tone,
                           const QString &languageText);

// System content of an explanation in `languageText`.
QString explainSystemPrompt(const QString &languageText);
// The 2-message explanation list; the received message is sent untouched.
ChatMessages explainMessages(const QString &receivedMessage, const QString &languageText);

} // namespace Prompts
