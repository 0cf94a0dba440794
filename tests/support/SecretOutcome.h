#pragma once

#include "SecretJob.h"

#include <QPointer>
#include <QTest>

#include <optional>

// What one secret job reported, waiting on the real event loop until it did.
struct SecretOutcome
{
    // Still false after a timeout, which tells silence apart from a reported failure.
    bool ended = false;
    bool finished = false;
    std::optional<QString> value;
    std::optional<SecretError> error;

    static SecretOutcome of(SecretJob *job, int timeoutMs = 20000)
    {
        SecretOutcome outcome;
        QObject::connect(job, &SecretJob::finished, job, [&outcome, job] {
            outcome.ended = outcome.finished = true;
            outcome.value = job->value();
        });
        QObject::connect(job, &SecretJob::failed, job, [&outcome](const SecretError &error) {
            outcome.ended = true;
            outcome.error = error;
        });
        // A job that never ends leaves the outcome unfinished, which the test checks.
        (void)QTest::qWaitFor([&outcome] { return outcome.ended; }, timeoutMs);
        QObject::disconnect(job, nullptr, job, nullptr);
        return outcome;
    }

    QString errorText() const { return error ? error->description() : QStringLiteral("(no error)"); }
};
