#include "AccountUsage.h"

#include "Account.h"
#include "AccountJob.h"

namespace AccountUsage {

Fetcher fetcher()
{
    return [](QObject *context, std::function<void(const QVariant &)> done) {
        if (!context)
            return;
        // Owned by the context: when it goes, the request goes with it and
        // `done` is never called.
        AccountJob *job = Account::fetchInfo(context);
        QObject::connect(job, &AccountJob::finished, context, [job, done = std::move(done)](const QVariant &info) {
            job->deleteLater();
            done(info);
        });
        QObject::connect(job, &AccountJob::failed, context, [job] { job->deleteLater(); });
    };
}

} // namespace AccountUsage
