#include "StreamJob.h"

#include "EventReader.h"
#include "HttpExchange.h"
#include "LineSplitter.h"

#include <QTimer>

namespace {

// Collects an error body: every line, joined with nothing in between.
class JoinedLines : public EventReader
{
public:
    explicit JoinedLines(QByteArray &out) : m_out(out) {}

protected:
    bool readLine(QByteArrayView line, QList<StreamEvent> &) override
    {
        m_out.append(line);
        return true;
    }

private:
    QByteArray &m_out;
};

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
    if (status != 200)
        m_reader = std::make_unique<JoinedLines>(m_errorBody);
}

void StreamJob::onBody(const QByteArray &bytes)
{
    if (m_ended)
        return;
    QList<StreamEvent> events;
    m_reader->feed(bytes, events);
    deliver(events);
}

void StreamJob::onCompleted()
{
    if (m_ended)
        return;
    QList<StreamEvent> events;
    m_reader->finish(events);
    if (!deliver(events))
        return;
    if (m_status != 200) {
        fail(m_rules.statusFailure(m_status, QString::fromUtf8(m_errorBody)));
        return;
    }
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
