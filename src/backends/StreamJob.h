#pragma once

#include "BackendError.h"
#include "PreparedRequest.h"
#include "StreamEvent.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class EventReader;
class HttpExchange;

// One streamed chat request. It emits each text piece in order, then exactly
// one of finished or failed. cancel() (or destroying the job) aborts the HTTP
// request; a cancelled job emits nothing more. The job starts at once, but
// reports only from the event loop, so connecting right after creation is safe.
class StreamJob : public QObject
{
    Q_OBJECT

public:
    // How one backend turns failures into its own errors.
    struct Rules
    {
        // A transport failure before the response head arrived.
        std::function<BackendError(const NetworkError &)> sendFailure;
        // A status other than 200, with the error body's lines joined.
        std::function<BackendError(int status, const QString &body)> statusFailure;
        // An error the server reported inside the stream.
        std::function<BackendError(const QString &message)> streamError;
    };

    StreamJob(const PreparedRequest &request, std::unique_ptr<EventReader> reader, Rules rules,
              QObject *parent = nullptr);
    ~StreamJob() override;

    // A job that fails with `error` without sending anything.
    static StreamJob *failing(const BackendError &error, QObject *parent = nullptr);

    void cancel();
    bool isCancelled() const { return m_cancelled; }

signals:
    void piece(const QString &text);
    void finished();
    void failed(const BackendError &error);

private:
    explicit StreamJob(QObject *parent);

    void onHead(int status);
    void onBody(const QByteArray &bytes);
    void onCompleted();
    void onFailed(const NetworkError &error, bool duringBody);
    // Emits the parsed events; false once the job has ended (or was cancelled or destroyed).
    bool deliver(const QList<StreamEvent> &events);
    void end();
    void fail(const BackendError &error);

    std::unique_ptr<HttpExchange> m_exchange;
    std::unique_ptr<EventReader> m_reader;
    Rules m_rules;
    int m_status = 200;
    QByteArray m_errorBody;
    bool m_ended = false;
    bool m_cancelled = false;
};
