/*
 * Keeps what went wrong with an Ollama request and builds the sentence for it only when
 * description() is called. The factories fill in the parts their kind needs; a failure without an
 * HTTP status carries 0.
 */
#include "OllamaError.h"

#include "Config.h"
#include "DisplayText.h"

OllamaError::OllamaError(Kind kind, int status, QString text)
    : m_kind(kind)
    , m_status(status)
    , m_text(std::move(text))
{
}

OllamaError OllamaError::http(int status, const QString &body) { return {Kind::http, status, body}; }
OllamaError OllamaError::server(const QString &text) { return {Kind::server, 0, text}; }
OllamaError OllamaError::notRunning() { return {Kind::notRunning, 0, {}}; }

QString OllamaError::description() const
{
    switch (m_kind) {
    case Kind::http:
        // The text decides here, not the status: a body with "model 'x' not found" gives the pull
        // command, while status 500 with "out of memory" gives "Ollama error 500: out of memory".
        if (m_text.contains(QStringLiteral("not found"))) {
            const QString model = Config::model();
            return QStringLiteral("Model '") + model + QStringLiteral("' isn't installed. Run: ollama pull ") + model;
        }
        return QStringLiteral("Ollama error ") + QString::number(m_status) + QStringLiteral(": ")
               + DisplayText::firstCharacters(m_text);
    case Kind::server:
        return QStringLiteral("Ollama: ") + DisplayText::firstCharacters(m_text);
    case Kind::notRunning:
        if (Config::isLocalServer())
            return QStringLiteral("Ollama isn't running. Start it with `systemctl start ollama`, or run `ollama serve` "
                                  "in a terminal.");
        return QStringLiteral("Can't reach the server (") + DisplayText::withoutUserInfo(Config::serverURL())
               + QStringLiteral("). Make sure it's on and you're connected to the office network.");
    }
    return {};
}
