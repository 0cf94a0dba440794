#pragma once

#include <QObject>
#include <QString>

#include <optional>

class FileWatch;
class QLocalServer;
class QLocalSocket;
class QTimer;

// The per-user local socket through which another launch of Varnelo talks to
// the running copy: a second start hands over ("reopen"), and the
// subcommands "toggle" and "settings" ask for the hotkey action and the
// settings window, and "tap" reports one tap of the hotkey key (for
// compositors whose key bindings run it). The socket lives in the user's runtime folder, is
// reachable by the same user only, and a connection from another user is
// closed unanswered.
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    enum class Request { reopen, toggle, settings, tap };
    Q_ENUM(Request)

    // The socket of the current user.
    static QString defaultPath();
    static QString requestName(Request request);
    static std::optional<Request> requestFromName(const QString &name);

    explicit InstanceChannel(QObject *parent = nullptr);
    ~InstanceChannel() override;

    // At most this many other launches are served at once; more wait until
    // one of them is done, so a flood of connections can never use up the
    // process's file descriptors.
    static constexpr int maxConnections = 32;
    // How often the channel tries again while it cannot listen (and, where
    // the system gives it no file watch, looks whether it still listens).
    static constexpr int retryIntervalMs = 10000;

    // Starts listening at `path`, replacing a socket left by a copy that
    // ended without removing it. Only the holder of the instance lock calls
    // this. False when the socket cannot be created. Either way the channel
    // keeps listening from then on: when the socket file goes (something
    // deletes it, or Qt closes the server because a connection could not be
    // accepted, which deletes it too), it is made again at once, and while
    // that fails, every `retryIntervalMs`.
    bool listen(const QString &path = defaultPath());
    bool isListening() const;
    QString errorString() const;

    // The client side, for a short-lived process: sends `request` to the
    // running copy and waits (at most `timeoutMs`) for its acknowledgement.
    // False when no copy answers.
    static bool send(Request request, const QString &path = defaultPath(), int timeoutMs = 3000);

signals:
    void requested(InstanceChannel::Request request);

private:
    void accept();
    void read(QLocalSocket *socket);
    bool listenAgain();
    // Listens again when the server stopped or its socket file is gone.
    void check();

    QLocalServer *m_server;
    FileWatch *m_socketFile;
    QTimer *m_retry;
    QString m_path;
    int m_connections = 0;
};
