#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

class QLocalSocket;

// A client of sway's IPC socket (the i3 IPC protocol: the magic "i3-ipc", a
// little-endian payload length and message type, then a JSON payload).
// Requests go over one connection and their replies come back in order, each
// to the callback given with its request; events come over a second
// connection that only subscribes. Everything is asynchronous except
// `subscribe` and the `blocking` helpers; these use a third, short-lived
// connection and never run other callbacks while they wait.
//
// When either connection breaks, or sway sends something that is not a
// message of the protocol, both connections are closed, every waiting
// callback is called with nothing, and `lost` is emitted, once. Later
// requests are answered with nothing at once (from the event loop).
class SwayIpc : public QObject
{
    Q_OBJECT
public:
    enum class Message : quint32 {
        runCommand = 0,
        getWorkspaces = 1,
        subscribe = 2,
        getOutputs = 3,
        getTree = 4,
        getVersion = 7,
        getBindingModes = 8,
        getConfig = 9,
        getBindingState = 12,
    };
    // Event types carry the high bit; the low bits number them.
    enum class Event : quint32 {
        workspace = 0x80000000,
        output = 0x80000001,
        mode = 0x80000002,
        window = 0x80000003,
        barconfigUpdate = 0x80000004,
        binding = 0x80000005,
        shutdown = 0x80000006,
        tick = 0x80000007,
        input = 0x80000015,
    };
    Q_ENUM(Event)

    // Replies larger than this are taken for garbage (a get_tree of a
    // crowded desktop is a few hundred kilobytes).
    static constexpr quint32 maxPayload = 32 * 1024 * 1024;
    static constexpr int headerSize = 14;

    using Reply = std::function<void(const std::optional<QJsonDocument> &reply)>;

    // The socket named by $SWAYSOCK; empty outside sway.
    static QString defaultSocketPath();

    // Connects the request connection at once; the event connection opens
    // with the first subscription.
    explicit SwayIpc(const QString &socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SwayIpc() override;

    QString socketPath() const { return m_path; }
    // False once the connection is lost (or could not be made).
    bool isConnected() const { return !m_lost; }

    void request(Message type, const QByteArray &payload, QObject *context, Reply reply);
    // Runs sway commands; the reply is the array of per-command results.
    void command(const QString &commands, QObject *context = nullptr, Reply reply = {});
    // Adds event subscriptions ("window", "binding", ...), waiting (a moment
    // at most) until sway has taken them. Events arrive as `event` signals,
    // in the order sway sent them; those of earlier subscriptions may already
    // arrive while this waits.
    void subscribe(const QStringList &events);

    // One request on a connection of its own, waiting at most `timeoutMs`.
    std::optional<QJsonDocument> blocking(Message type, const QByteArray &payload, int timeoutMs = 1000) const;
    bool blockingCommand(const QString &commands, int timeoutMs = 1000) const;

    // Frames one message.
    static QByteArray frame(quint32 type, const QByteArray &payload);

signals:
    void event(SwayIpc::Event type, const QJsonObject &payload);
    void lost();

private:
    struct Pending
    {
        QPointer<QObject> context;
        bool hasContext;
        Reply reply;
    };
    // Reads whole messages out of a connection's buffer; false on garbage.
    static bool readMessages(QLocalSocket &socket, const std::function<void(quint32, const QByteArray &)> &handle);
    void openEvents();
    void onRequestData();
    void onEventData();
    void fail();
    void answer(Pending pending, const std::optional<QJsonDocument> &reply);

    QString m_path;
    QLocalSocket *m_requests;
    QLocalSocket *m_events = nullptr;
    QByteArray m_unsent;
    int m_subscriptionsUnanswered = 0;
    std::deque<Pending> m_pending;
    QStringList m_subscribed;
    bool m_lost = false;
};
