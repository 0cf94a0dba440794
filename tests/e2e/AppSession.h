#pragma once

#include <QProcess>
#include <QList>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// The loopback stand-in for an Ollama server (varnelo-test-server), streaming
// `reply` word by word; it stops with this object or after two minutes.
class ModelServer
{
public:
    explicit ModelServer(const QString &reply, int pieceDelayMs = 40);
    ~ModelServer();
    // Empty when the server did not come up.
    QUrl url() const { return m_url; }

private:
    QProcess m_process;
    QUrl m_url;
};

// One element of Varnelo's windows as the accessibility bus shows it.
struct ShownElement
{
    int role = 0; // an AtspiRole
    QString name;
    QRect frame;  // on the screen
    bool showing = false;
};

// The loopback stand-in for Google's Gemini API (varnelo-test-server's
// OpenAI-compatible side), answering only requests that carry `key` and
// streaming `reply`; it stops with this object or after two minutes.
class GeminiServer
{
public:
    GeminiServer(const QString &reply, const QString &key);
    ~GeminiServer();
    // The base address Varnelo takes in VARNELO_GEMINI_BASE_URL; empty when
    // the server did not come up.
    QUrl baseURL() const { return m_baseURL; }
    // Every request answered so far: "METHOD PATH accepted|refused".
    QStringList requests();

private:
    QProcess m_process;
    QUrl m_baseURL;
    QStringList m_requests;
};

// Varnelo itself, run as the user runs it: `varnelo` without a subcommand,
// with settings, data and runtime folders of its own.
class VarneloApp
{
public:
    VarneloApp();
    ~VarneloApp();

    // Adds a variable to the environment Varnelo starts with.
    void setEnvironmentVariable(const QString &name, const QString &value);

    // Runs `varnelo ARGUMENTS` in Varnelo's environment to its end; returns
    // the exit code (-1 when it did not end in time) and keeps its output.
    int run(const QStringList &arguments, int timeoutMs = 10000);
    QString lastOutput() const { return m_lastOutput; }

    // Starts the tray application and waits until it listens for other
    // launches; false when it did not come up.
    bool start();
    qint32 pid() const;
    bool isRunning() const;
    // Waits for the program to end; its exit code, or -1.
    int waitForExit(int timeoutMs = 10000);
    // Ends it the way the session ends it (SIGTERM).
    void terminate();
    // Ends it the way a crash does, leaving its files behind.
    void crash();

    // Varnelo's visible top-level window whose title is `title` (any title
    // when empty); 0 when there is none.
    quint64 visibleWindow(const QString &title = {}) const;
    // Every text Varnelo's windows show, as the accessibility bus reads them.
    QStringList shownTexts() const;
    // Every element of Varnelo's windows on the accessibility bus, in the
    // order of its tree.
    QList<ShownElement> shownElements() const;
    QString folder() const { return m_dir.path(); }

private:
    QProcessEnvironment environment() const;

    QTemporaryDir m_dir;
    QProcessEnvironment m_extraEnvironment;
    QProcess m_process;
    QString m_lastOutput;
};
