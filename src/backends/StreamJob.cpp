#include "StreamJob.h"

#include "EventReader.h"
#include "HttpExchange.h"
#include "LineSplitter.h"

#include <QTimer>

namespace {

// Collects an error body: every line, joined with nothing in between.
// An error body is kept up to this size: its first 200 characters are all
// anyone shows, and a server must not make Varnelo hold an endless one.
constexpr qsizetype maxErrorBody = 64 * 1024;

// The error body's lines joined without separators, which is the body
// without its line breaks.
QString joinedLines(QByteArray body)
{
    body.removeIf([](char c) { return c == '\n' || c == '\r'; });
    return QString::fromUtf8(body);
}

} // namespace

StreamJob::StreamJob(QObject *parent)
    : QObject(parent)
{
}

StreamJob::StreamJob(const PreparedRequest &request, std::unique_ptr<EventReader> reader, Rules rules,
                     QObject *parent)
    : QObject(parent)
    , m_exchange(std::make_unique<HttpExchange>(request))
    , m_reader(std::move(reader))
    , m_rules(std::move(rules))
{
    connect(m_exchange.get(), &HttpExchange::headReceived, this, &StreamJob::onHead);
    connect(m_exchange.get(), &HttpExchange::bodyReceived, this, &StreamJob::onBody);
    connect(m_exchange.get(), &HttpExchange::completed, this, &StreamJob::onCompleted);
    connect(m_exchange.get(), &HttpExchange::failed, this, &StreamJob::onFailed);
}

StreamJob::~StreamJob() = default;

StreamJob *StreamJob::failing(const BackendError &error, QObject *parent)
{
    auto *job = new StreamJob(parent);
    QTimer::singleShot(0, job, [job, error] { job->fail(error); });
    return job;
}

void StreamJob::cancel()
{
    m_cancelled = true;
    end();
}

void StreamJob::end()
{
    m_ended = true;
    if (m_exchange)
        m_exchange->abort();
}

void StreamJob::onHead(int status)
{
    m_status = status;
}

void StreamJob::onBody(const QByteArray &bytes)
{
    if (m_ended)
        return;
    if (m_status != 200) {
        m_errorBody.append(bytes.left(maxErrorBody - m_errorBody.size()));
        return;
    }
    QList<StreamEvent> events;
    m_reader->feed(bytes, events);
    deliver(events);
}

void StreamJob::onCompleted()
{
    if (m_ended)
        return;
    if (m_status != 200) {
        fail(m_rules.statusFailure(m_status, joinedLines(m_errorBody)));
        return;
    }
    QList<StreamEvent> events;
    m_reader->finish(events);
    if (!deliver(events))
        return;
    m_ended = true;
    emit finished();
}

void StreamJob::onFailed(const NetworkError &error, bool duringBody)
{
    if (m_ended)
        return;
    fail(duringBody ? BackendError(error) : m_rules.sendFailure(error));
}

bool StreamJob::deliver(const QList<StreamEvent> &events)
{
    QPointer<StreamJob> self(this);
    for (const StreamEvent &event : events) {
        switch (event.kind) {
        case StreamEvent::Kind::text:
            emit piece(event.text);
            if (!self || m_ended)
                return false;
            break;
        case StreamEvent::Kind::done:
            m_ended = true;
            m_exchange->abort();
            emit finished();
            return false;
        case StreamEvent::Kind::error:
            fail(m_rules.streamError(event.text));
            return false;
        case StreamEvent::Kind::lineTooLong:
            fail(NetworkError(NetworkError::Kind::lineTooLong));
            return false;
        }
    }
    return true;
}

void StreamJob::fail(const BackendError &error)
{
    // A job that already ended (cancelled, above all) reports nothing more;
    // a failure known before sending arrives from the event loop, after a
    // caller may have cancelled the job.
    if (m_ended)
        return;
    end();
    emit failed(error);
}
