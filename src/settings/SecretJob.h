#pragma once

#include "SecretError.h"

#include <QObject>

#include <optional>

// One operation of a secret store in flight. It reports exactly one of
// finished or failed, always from the event loop, so connecting right after
// creation is safe. After finished, value() holds what a read found (nothing
// when no value is stored under the key). Destroying the job stops its
// reports; the operation itself may still complete.
class SecretJob : public QObject
{
    Q_OBJECT

public:
    explicit SecretJob(QObject *parent = nullptr);

    // A job that reports `value` (or `error`) from the event loop.
    static SecretJob *done(std::optional<QString> value, QObject *parent);
    static SecretJob *failing(const SecretError &error, QObject *parent);

    const std::optional<QString> &value() const { return m_value; }
    bool isDone() const { return m_done; }

    // Report the one result; ignored once the job has reported.
    void succeed(std::optional<QString> value = std::nullopt);
    void fail(const SecretError &error);

signals:
    void finished();
    void failed(const SecretError &error);

private:
    std::optional<QString> m_value;
    bool m_done = false;
};
