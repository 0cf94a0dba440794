/*
 * Turns the arguments into a chat message list and takes it to one of three ends: the messages as
 * JSON, the request that would be sent, or a generated answer. start makes the usage checks before
 * it prints anything, then either finishes on the spot or calls send, where a StreamJob delivers
 * pieces that gather in m_text until it finishes or fails. The two printing modes emit finished
 * from inside start, so the signal must be connected beforehand.
 */
#include "WriteCommand.h"

#include "Arguments.h"
#include "Backends.h"
#include "BackendError.h"
#include "Console.h"
#include "LanguageArgument.h"
#include "OllamaError.h"
#include "OutputCleaning.h"
#include "OutputLanguage.h"
#include "Prompts.h"
#include "StreamJob.h"
#include "Tone.h"

#include <QJsonDocument>

#include <utility>

namespace {

QString rewriteName() { return QStringLiteral("rewrite"); }
QString replyName() { return QStringLiteral("reply"); }
QString explainName() { return QStringLiteral("explain"); }

OutputLanguage languageOption(const Arguments &args, const OutputLanguage &fallback)
{
    return args.has(QStringLiteral("language")) ? languageArgument(args.value(QStringLiteral("language"))) : fallback;
}

// An absent option gives nullopt, which is passed on to the prompt; a tone that was given but is
// unknown throws instead.
std::optional<Tone> toneOption(const Arguments &args)
{
    if (!args.has(QStringLiteral("tone")))
        return std::nullopt;
    const QString raw = args.value(QStringLiteral("tone"));
    const auto tone = toneFromRaw(raw);
    if (!tone)
        throw UsageError(QStringLiteral("Unknown tone \"%1\"; choose formal, friendly or short.").arg(raw));
    return tone;
}

// The text argument, or else everything on standard input.
QString textOrInput(const Arguments &args)
{
    // start allows one positional at most, so the first is the whole text. An argument that is an
    // empty string still counts as given, and standard input is then not read.
    if (!args.positionals().isEmpty())
        return args.positionals().first();
    return Console::readAllInput();
}

} // namespace

WriteCommand::WriteCommand(QString command, QObject *parent)
    : QObject(parent)
    , m_command(std::move(command))
{
}

bool WriteCommand::handles(const QString &command)
{
    return command == rewriteName() || command == replyName() || command == explainName();
}

void WriteCommand::start(const QStringList &rawArgs)
{
    OptionSpec accepted{{QStringLiteral("dry-run"), QStringLiteral("stream"), QStringLiteral("show-request")},
                    {QStringLiteral("language")}};
    if (m_command != explainName())
        accepted.valued.insert(QStringLiteral("tone"));
    if (m_command == replyName())
        accepted.valued.insert(QStringLiteral("message"));
    const Arguments args = Arguments::parse(rawArgs, accepted);
    args.expectAtMost(1, m_command);

    ChatMessages messages;
    if (m_command == rewriteName()) {
        // The idea is trimmed as the panel trims it; nothing to say is a mistake.
        const QString idea = textOrInput(args).trimmed();
        if (idea.isEmpty())
            throw UsageError(QStringLiteral("Say what to write: give the text as an argument or on standard input."));
        messages = Prompts::rewriteMessages(idea, toneOption(args), languageOption(args, OutputLanguage::current()));
    } else if (m_command == replyName()) {
        if (!args.has(QStringLiteral("message")))
            throw UsageError(QStringLiteral("Give the received message with --message TEXT."));
        const QString received = args.value(QStringLiteral("message")).trimmed();
        if (received.isEmpty())
            throw UsageError(QStringLiteral("The received message is empty."));
        // An empty idea asks the model to suggest a reply.
        const QString idea = args.positionals().value(0).trimmed();
        // value(0) gives an empty string when there is no positional. Standard input is not
        // consulted here, unlike for rewrite and explain, so a reply without an idea does not sit
        // waiting for input.
        messages = Prompts::replyMessages(received, idea, toneOption(args),
                                          languageOption(args, OutputLanguage::current()).prompt);
    } else {
        // The message is taken as a selection is captured: without surrounding blanks.
        const QString received = textOrInput(args).trimmed();
        if (received.isEmpty())
            throw UsageError(QStringLiteral("Give the message to explain as an argument or on standard input."));
        messages = Prompts::explainMessages(received, languageOption(args, OutputLanguage::explainLanguage()).prompt);
    }

    // Checked first, so --dry-run wins over --show-request and --stream, and no backend is called.
    if (args.flag(QStringLiteral("dry-run"))) {
        Console::out(QString::fromUtf8(QJsonDocument(Prompts::toJson(messages)).toJson(QJsonDocument::Indented)));
        emit finished(0);
        return;
    }

    // The backend is told "meaning" for explain; the other two kinds equal the command name.
    const QString kind = m_command == rewriteName() ? QStringLiteral("rewrite")
                         : m_command == replyName() ? QStringLiteral("reply")
                                                    : QStringLiteral("meaning");
    if (args.flag(QStringLiteral("show-request"))) {
        const QString request = Backends::describeRequest(messages, kind);
        // An empty request stands for a server that is not running: the error goes to standard
        // error and the status is 1.
        if (request.isEmpty()) {
            Console::errLine(OllamaError::notRunning().description());
            emit finished(1);
            return;
        }
        Console::out(request.endsWith(QLatin1Char('\n')) ? request : request + QLatin1Char('\n'));
        emit finished(0);
        return;
    }
    send(messages, kind, args.flag(QStringLiteral("stream")));
}

void WriteCommand::send(const ChatMessages &messages, const QString &kind, bool showStream)
{
    StreamJob *job = Backends::generate(messages, kind, this);
    // Pieces are gathered even while they are being shown, because the finished text is made from
    // the whole answer.
    connect(job, &StreamJob::piece, this, [this, showStream](const QString &piece) {
        m_text += piece;
        if (showStream)
            Console::out(piece);
    });
    connect(job, &StreamJob::finished, this, [this, showStream] {
        // A rewrite or reply is cleaned like the panel's result; an
        // explanation is only trimmed. The answer is handed over rather than
        // copied, so a long one is held once.
        QString answer = std::exchange(m_text, QString());
        const QString text = m_command == explainName() ? std::move(answer).trimmed() : cleanOutput(std::move(answer));
        // With --stream the answer appears twice: raw as it arrived, then as finished text. The
        // first line break ends the raw text and the second leaves a blank line between them.
        if (showStream)
            Console::out(QStringLiteral("\n\n"));
        // An answer without a word in it (every line unreadable, or only
        // blanks) is a failure, not an empty success.
        if (text.isEmpty()) {
            Console::errLine(QStringLiteral("The server sent no text."));
            emit finished(1);
            return;
        }
        Console::outLine(text);
        emit finished(0);
    });
    // Text received before the failure stays in m_text and is not printed as a result; only
    // --stream will have shown it. The line break keeps the error off the end of that partial
    // line.
    connect(job, &StreamJob::failed, this, [this, showStream](const BackendError &error) {
        if (showStream)
            Console::out(QStringLiteral("\n"));
        Console::errLine(error.description());
        emit finished(1);
    });
}
