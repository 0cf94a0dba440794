#pragma once

#include "BackendError.h"
#include "ConnectionCheck.h"
#include "StreamEventPrinter.h"
#include "StreamJob.h"

#include <QStringList>
#include <QTest>

#include <optional>

// Collects what a streaming job reports and waits, on the real event loop,
// until it has finished or failed.
struct StreamRecorder
{
    explicit StreamRecorder(StreamJob *job)
        : job(job)
    {
        QObject::connect(job, &StreamJob::piece, job, [this](const QString &text) { pieces.append(text); });
        QObject::connect(job, &StreamJob::finished, job, [this] { ++finishedCount; });
        QObject::connect(job, &StreamJob::failed, job, [this](const BackendError &e) {
            ++failedCount;
            error = e;
        });
    }

    // True when the job ended within `timeoutMs`.
    bool wait(int timeoutMs = 5000)
    {
        return QTest::qWaitFor([this] { return finishedCount + failedCount > 0; }, timeoutMs);
    }

    QString text() const { return pieces.join(QString()); }

    StreamJob *job;
    QStringList pieces;
    int finishedCount = 0;
    int failedCount = 0;
    std::optional<BackendError> error;
};

// Waits for a connection check's answer; nullopt when none came in time.
inline std::optional<bool> waitForCheck(ConnectionCheck *check, int timeoutMs = 5000)
{
    std::optional<bool> answer;
    QObject::connect(check, &ConnectionCheck::finished, check, [&answer](bool reachable) { answer = reachable; });
    (void)QTest::qWaitFor([&answer] { return answer.has_value(); }, timeoutMs);
    return answer;
}
