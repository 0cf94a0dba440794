#include "SignInKeeper.h"

#include "Config.h"
#include "Notifications.h"
#include "SecretJob.h"
#include "SettingsStore.h"

#include <QDebug>

void keepSignIn(QObject *context, const QString &token, const std::optional<QString> &email, const QString &via,
                std::function<void()> onKept, std::function<void(const CloudError &)> onFailed)
{
    SecretJob *job = Config::storeTrimmed(token, Config::Key::accountToken, context);
    QObject::connect(job, &SecretJob::finished, context, [job, email, via, onKept = std::move(onKept)] {
        job->deleteLater();
        // The token alone signs in; the e-mail only names the account, so one
        // the settings cannot keep does not undo the sign-in. Its sentence goes
        // to the log.
        if (email) {
            if (const auto error = SettingsStore::shared().setString(Config::Key::accountEmail, *email))
                qWarning().noquote() << error->description();
        }
        Notifications::postSignedIn(via);
        onKept();
    });
    QObject::connect(job, &SecretJob::failed, context, [job, onFailed = std::move(onFailed)](const SecretError &error) {
        job->deleteLater();
        onFailed(CloudError::server(QStringLiteral("You're not signed in. ") + error.description()));
    });
}
