#pragma once

#include "CloudError.h"

#include <QObject>
#include <QVariant>

// One account-service operation in flight. It reports exactly one of
// finished (with the operation's result, see Account) or failed, always from
// the event loop, so connecting right after creation is safe. cancel() (or
// destroying the job) stops it; a cancelled job reports nothing.
class AccountJob : public QObject
{
    Q_OBJECT

public:
    ~AccountJob() override;

    // A job that fails with `error` without any request.
    static AccountJob *failing(const CloudError &error, QObject *parent = nullptr);

    void cancel();
    bool isCancelled() const { return m_cancelled; }
    bool isDone() const { return m_done; }

signals:
    void finished(const QVariant &result);
    void failed(const CloudError &error);

protected:
    explicit AccountJob(QObject *parent);

    // Report the one result; ignored once the job is done or cancelled.
    void succeed(const QVariant &result = {});
    void fail(const CloudError &error);
    void failLater(const CloudError &error);
    void succeedLater(const QVariant &result = {});

    // Stops the work in flight; called once, by cancel() or the destructor,
    // while the job has not reported yet.
    virtual void stop() {}

private:
    bool m_done = false;
    bool m_cancelled = false;
};
