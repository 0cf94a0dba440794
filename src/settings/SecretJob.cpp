/*
 * Turns a result into a single finished or failed signal, whether it is known at once or reported
 * later; the first report sets m_done and later ones are dropped.
 */
#include "SecretJob.h"

#include <QTimer>

SecretJob::SecretJob(QObject *parent)
    : QObject(parent)
{
}

SecretJob *SecretJob::done(std::optional<QString> value, QObject *parent)
{
    auto *job = new SecretJob(parent);
    // With the job as the timer's context, destroying it first cancels the report.
    QTimer::singleShot(0, job, [job, value = std::move(value)] { job->succeed(value); });
    return job;
}

SecretJob *SecretJob::failing(const SecretError &error, QObject *parent)
{
    auto *job = new SecretJob(parent);
    QTimer::singleShot(0, job, [job, error] { job->fail(error); });
    return job;
}

void SecretJob::succeed(std::optional<QString> value)
{
    if (m_done)
        return;
    m_done = true;
    m_value = std::move(value);
    emit finished();
}

void SecretJob::fail(const SecretError &error)
{
    if (m_done)
        return;
    m_done = true;
    emit failed(error);
}
