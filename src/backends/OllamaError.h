#pragma once

#include <QString>

// A failure of the Ollama client. description() is the sentence the panel
// shows; it names the model and server address in the settings at the moment
// it is read.
class OllamaError
{
public:
    enum class Kind { http, server, notRunning };

    static OllamaError http(int status, const QString &body);
    static OllamaError server(const QString &text);
    static OllamaError notRunning();

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    // The response body (http) or the server's message (server).
    QString text() const { return m_text; }

    QString description() const;

    friend bool operator==(const OllamaError &, const OllamaError &) = default;

private:
    OllamaError(Kind kind, int status, QString text);

    Kind m_kind;
    int m_status = 0;
    QString m_text;
};
