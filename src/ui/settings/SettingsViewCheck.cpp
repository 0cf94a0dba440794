// The connection check of the AI page, which also loads the Account page.
#include "SettingsView.h"

#include "Account.h"
#include "AccountJob.h"
#include "BackendError.h"
#include "CloudClient.h"
#include "Config.h"
#include "ConnectionCheck.h"
#include "ModelListJob.h"
#include "Notifications.h"
#include "OllamaClient.h"
#include "SettingsStore.h"

void SettingsView::runConnectionCheck()
{
    const auto provider = Config::providerFromRaw(m_provider).value_or(Config::Provider::ollama);
    switch (provider) {
    case Config::Provider::ollama:
        checkOllama();
        return;
    case Config::Provider::gemini:
        checkCloud(true);
        return;
    case Config::Provider::grok:
        checkCloud(false);
        return;
    case Config::Provider::account:
        checkAccount();
        return;
    }
}

void SettingsView::submitServerURL()
{
    // The check below reaches the stored address, so it is only useful once
    // the typed one was kept.
    if (!kept(SettingsStore::shared().setString(Config::Key::ollamaURL, m_url)))
        return;
    runConnectionCheck();
}

void SettingsView::submitKey()
{
    const auto provider = Config::providerFromRaw(m_provider);
    if (provider == Config::Provider::gemini || provider == Config::Provider::grok)
        checkCloud(provider == Config::Provider::gemini, true);
    else
        runConnectionCheck();
}

void SettingsView::submitWebsite()
{
    if (!kept(Config::setAccountURL(m_accountURL)))
        return;
    runConnectionCheck();
}

void SettingsView::checkOllama()
{
    // The check asks the stored address; one the store could not keep is not checked.
    if (!kept(SettingsStore::shared().setString(Config::Key::ollamaURL, m_url)))
        return;
    ModelListJob *job = OllamaClient::installedModels(this);
    connect(job, &ModelListJob::finished, this, [this, job](const QStringList &models) {
        job->deleteLater();
        setInstalled(models);
        setStatus(models.isEmpty() ? QStringLiteral("No models installed. Run `ollama pull gemma3:12b`")
                                   : QStringLiteral("✓ Server connected"));
    });
    connect(job, &ModelListJob::failed, this, [this, job](const BackendError &error) {
        job->deleteLater();
        setInstalled({});
        setStatus(error.description());
    });
}

void SettingsView::checkCloud(bool gemini, bool submitted)
{
    // A typed key is checked once it is written; when it could not be, the
    // status line says so and nothing is checked.
    KeyDraft &typing = draft(gemini);
    const bool typedNow = typing.edited && !typing.typed.isEmpty();
    SecretJob *writing = commitKey(gemini, submitted);
    if (writing && !writing->isDone()) {
        const bool typed = typedNow || typing.writingTyped;
        connect(writing, &SecretJob::finished, this, [this, gemini, typed] { checkCloudKey(gemini, typed); });
        return;
    }
    checkCloudKey(gemini, typedNow);
}

void SettingsView::checkCloudKey(bool gemini, bool typed)
{
    // A key typed of blanks alone counts as entered: it is kept as nothing,
    // and the check below then fails.
    if (!typed && (gemini ? Config::geminiKey() : Config::grokKey()).isEmpty()) {
        setStatus(QStringLiteral("Enter an API key"));
        return;
    }
    const CloudClient client = gemini ? CloudClient::gemini() : CloudClient::grok();
    ConnectionCheck *check = client.checkConnection(this);
    connect(check, &ConnectionCheck::finished, this, [this, check, gemini](bool reachable) {
        check->deleteLater();
        if (gemini)
            setStatus(reachable ? QStringLiteral("✓ Gemini connected")
                                : QStringLiteral("Check the key or your internet connection"));
        else
            setStatus(reachable ? QStringLiteral("✓ Grok connected")
                                : QStringLiteral("Check the key, credits or internet connection"));
    });
}

void SettingsView::checkAccount()
{
    if (!m_accountOnly) {
        if (!kept(Config::setAccountURL(m_accountURL)))
            return;
        if (Config::accountToken().isEmpty()) {
            setStatus(m_accountURL.isEmpty() ? QStringLiteral("Enter the website address and sign in")
                                             : QStringLiteral("Sign in with your Varnelo account"));
            return;
        }
    }
    AccountJob *job = Account::fetchInfo(this);
    connect(job, &AccountJob::finished, this, [this, job](const QVariant &result) {
        job->deleteLater();
        setAccountInfo(result.value<AccountInfo>());
        setStatus(m_accountOnly ? QString() : QStringLiteral("✓ Connected"));
    });
    connect(job, &AccountJob::failed, this, [this, job](const CloudError &error) {
        job->deleteLater();
        if (error.kind() != CloudError::Kind::signedOut) {
            setStatus(error.description());
        } else if (m_accountOnly) {
            // The coordinator answers with the sign-in window.
            Config::forgetRejectedToken(this);
        } else {
            setSignedInEmail(QString());
            setStatus(QStringLiteral("Sign in again"));
        }
    });
}
