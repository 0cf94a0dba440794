/*
 * Implements the report-once rule for account jobs: two flags decide whether a result may still be
 * sent, and the "later" variants go through a zero timer so that the caller can connect first.
 */
#include "AccountJob.h"

#include <QTimer>

AccountJob::AccountJob(QObject *parent)
    : QObject(parent)
{
}

AccountJob::~AccountJob() = default;

AccountJob *AccountJob::failing(const CloudError &error, QObject *parent)
{
    auto *job = new AccountJob(parent);
    job->failLater(error);
    return job;
}

void AccountJob::cancel()
{
    if (m_done || m_cancelled)
        return;
    // Set before stop(), so a result that stop() triggers on the spot is dropped.
    m_cancelled = true;
    stop();
}

void AccountJob::succeed(const QVariant &result)
{
    if (m_done || m_cancelled)
        return;
    // Set before the signal, so a slot that calls cancel() or reports again has no effect.
    m_done = true;
    emit finished(result);
}

void AccountJob::fail(const CloudError &error)
{
    if (m_done || m_cancelled)
        return;
    m_done = true;
    emit failed(error);
}

void AccountJob::failLater(const CloudError &error)
{
    // The job is the timer's context, so destroying it drops the call; a cancel in between is
    // caught by fail().
    QTimer::singleShot(0, this, [this, error] { fail(error); });
}

void AccountJob::succeedLater(const QVariant &result)
{
    QTimer::singleShot(0, this, [this, result] { succeed(result); });
}
