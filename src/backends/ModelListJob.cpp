/*
 * Gathers the response in m_body as it arrives and parses it only when the exchange completes.
 * Completion, failure and the timer in failing() each test and set m_ended before they emit, so at
 * most one result comes out and cancel() silences one still due.
 */
#include "ModelListJob.h"

#include "HttpExchange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>

ModelListJob::ModelListJob(const PreparedRequest &request, SendFailure sendFailure, QObject *parent)
    : QObject(parent)
    , m_exchange(std::make_unique<HttpExchange>(request))
    , m_sendFailure(std::move(sendFailure))
{
    connect(m_exchange.get(), &HttpExchange::bodyReceived, this, [this](const QByteArray &bytes) { m_body += bytes; });
    connect(m_exchange.get(), &HttpExchange::completed, this, &ModelListJob::onCompleted);
    connect(m_exchange.get(), &HttpExchange::failed, this, &ModelListJob::onFailed);
}

ModelListJob::ModelListJob(QObject *parent)
    : QObject(parent)
{
}

ModelListJob::~ModelListJob() = default;

ModelListJob *ModelListJob::failing(const BackendError &error, QObject *parent)
{
    auto *job = new ModelListJob(parent);
    // Runs from the event loop so that the caller can connect to failed() first; destroying the
    // job drops the call.
    QTimer::singleShot(0, job, [job, error] {
        if (job->m_ended)
            return;
        job->m_ended = true;
        emit job->failed(error);
    });
    return job;
}

void ModelListJob::cancel()
{
    m_ended = true;
    if (m_exchange)
        m_exchange->abort();
}

std::optional<QStringList> ModelListJob::decode(const QByteArray &body)
{
    const QJsonDocument json = QJsonDocument::fromJson(body);
    if (!json.isObject())
        return std::nullopt;
    // A missing "models" array gives an empty list, not nullopt, and an entry without a name gives
    // an empty string.
    QStringList names;
    for (const QJsonValue &model : json.object().value(QLatin1String("models")).toArray())
        names.append(model.toObject().value(QLatin1String("name")).toString());
    // Plain code-point order: no locale, no case folding.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    return names;
}

void ModelListJob::onCompleted()
{
    if (m_ended)
        return;
    m_ended = true;
    if (const auto names = decode(m_body))
        emit finished(*names);
    else
        emit failed(NetworkError(NetworkError::Kind::badResponse));
}

void ModelListJob::onFailed(const NetworkError &error)
{
    if (m_ended)
        return;
    m_ended = true;
    emit failed(m_sendFailure(error));
}
