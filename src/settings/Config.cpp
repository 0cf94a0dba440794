/*
 * Works out which backend, model, address and key apply by layering stored settings over build
 * values and fixed defaults. Reads that may concern a secret go through stored(), which picks
 * between Secrets and the settings store. accountOnly(), decided from Bundle alone, overrules the
 * stored provider and account address, and currentProvider() then steers the selected menu choice
 * and the model description. Plain setters return the store's error at once, while key and token
 * changes run as a SecretJob that reports through its signals.
 */
#include "Config.h"

#include "Bundle.h"
#include "Notifications.h"
#include "SecretJob.h"
#include "Secrets.h"
#include "SettingsStore.h"

#include <QUrl>

namespace Config {

namespace {

SettingsStore &store()
{
    return SettingsStore::shared();
}

// A stored string: secrets come from wherever Secrets keeps them.
std::optional<QString> stored(const QString &key)
{
    if (Secrets::isSecret(key))
        return Secrets::shared().value(key);
    return store().string(key);
}

QString storedOr(const QString &key, const QString &fallback)
{
    return stored(key).value_or(fallback);
}

// Blanks and line breaks at both ends, as the settings fields trim them.
QString trimmedText(const QString &text)
{
    return text.trimmed();
}

} // namespace

QString rawValue(Provider provider)
{
    switch (provider) {
    case Provider::ollama: return QStringLiteral("ollama");
    case Provider::gemini: return QStringLiteral("gemini");
    case Provider::grok: return QStringLiteral("grok");
    case Provider::account: return QStringLiteral("account");
    }
    return {};
}

QString statusName(Provider provider)
{
    switch (provider) {
    case Provider::ollama: return QStringLiteral("Office server");
    case Provider::gemini: return QStringLiteral("Gemini");
    case Provider::grok: return QStringLiteral("Grok");
    case Provider::account: return QStringLiteral("Varnelo");
    }
    return {};
}

std::optional<Provider> providerFromRaw(const QString &raw)
{
    // Matching against rawValue() keeps the spellings in one place. A new provider must join this
    // list too, or its stored value would read as unknown and currentProvider() would fall back to
    // ollama.
    for (Provider p : {Provider::ollama, Provider::gemini, Provider::grok, Provider::account}) {
        if (raw == rawValue(p))
            return p;
    }
    return std::nullopt;
}

const QList<Choice> &choices()
{
    // Only the Gemini entries name a model. The others leave it unset, which isSelected() takes as
    // a match on the provider alone.
    static const QList<Choice> table = {
        {QStringLiteral("ollama"), Provider::ollama, std::nullopt},
        {QStringLiteral("gemini-lite"), Provider::gemini, QStringLiteral("gemini-3.5-flash-lite")},
        {QStringLiteral("gemini-flash"), Provider::gemini, QStringLiteral("gemini-3.8-flash")},
        {QStringLiteral("grok"), Provider::grok, std::nullopt},
        {QStringLiteral("account"), Provider::account, std::nullopt},
    };
    return table;
}

bool accountOnly()
{
    return Bundle::contains(Bundle::cloudURLKey) && !Bundle::contains(Bundle::serverURLKey);
}

Provider currentProvider()
{
    // An account-only build ignores the stored provider: a saved "grok" stays in the store but has
    // no effect.
    if (accountOnly())
        return Provider::account;
    if (const auto raw = store().string(Key::provider)) {
        if (const auto provider = providerFromRaw(*raw))
            return *provider;
    }
    return Provider::ollama;
}

std::optional<SettingsError> setProvider(Provider provider)
{
    return store().setString(Key::provider, rawValue(provider));
}

QString serverURL()
{
    // A stored text wins here even when empty, whereas storedOrBundle() passes over an empty one.
    if (const auto stored = store().string(Key::ollamaURL))
        return *stored;
    return Bundle::string(Bundle::serverURLKey).value_or(defaultServerURL);
}

QString model()
{
    return storedOr(Key::model, defaultModel);
}

QString geminiModel()
{
    return storedOr(Key::geminiModel, defaultGeminiModel);
}

QString grokModel()
{
    return storedOr(Key::grokModel, defaultGrokModel);
}

QString storedOrBundle(const QString &settingsKey, const char *bundleKey)
{
    const auto value = stored(settingsKey);
    // Because an empty value falls through, clearing a key in the settings brings the build's own
    // key back into use.
    if (value && !value->isEmpty())
        return *value;
    return Bundle::string(bundleKey).value_or(QString());
}

QString geminiKey()
{
    return storedOrBundle(Key::geminiKey, Bundle::geminiKeyKey);
}

QString grokKey()
{
    return storedOrBundle(Key::grokKey, Bundle::grokKeyKey);
}

QString accountToken()
{
    return storedOr(Key::accountToken, QString());
}

QString accountEmail()
{
    return storedOr(Key::accountEmail, QString());
}

bool restoreClipboard()
{
    return store().boolean(Key::restoreClipboard).value_or(true);
}

QString accountURL()
{
    const auto bundleURL = Bundle::string(Bundle::cloudURLKey);
    // The second test matters when the cloud key holds something other than a string: contains()
    // is then true but there is no text to return, so the stored address gets its turn.
    if (accountOnly() && bundleURL)
        return *bundleURL;
    if (const auto stored = store().string(Key::accountURL))
        return *stored;
    return bundleURL.value_or(QString());
}

std::optional<SettingsError> setAccountURL(const QString &text)
{
    // Blanks, line breaks and slashes at either end go, in any mix, so input
    // made of nothing else removes the address.
    const auto strip = [](QChar c) { return c.isSpace() || c == QLatin1Char('/'); };
    // For "/ host/x //" start stops at 2 and end at 8, leaving "host/x" with its inner slash. For
    // " / " start runs up to end, the second loop does nothing and the value is empty.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && strip(text.at(start)))
        ++start;
    while (end > start && strip(text.at(end - 1)))
        --end;
    const QString value = text.mid(start, end - start);
    if (value.isEmpty())
        return store().remove(Key::accountURL);
    return store().setString(Key::accountURL, value);
}

SecretJob *storeTrimmed(const QString &value, const QString &key, QObject *parent)
{
    return Secrets::shared().store(key, trimmedText(value), parent);
}

void forgetRejectedToken(QObject *context, std::function<void(const std::optional<QString> &)> then)
{
    // Storing an empty text is what removes the token. Both outcomes run the same steps, with the
    // signed-out notification sent before the callback. The context must not be null, and if it is
    // destroyed first, neither the notification nor the callback happens.
    SecretJob *removal = Secrets::shared().store(Key::accountToken, QString(), context);
    const auto done = [removal, then](const std::optional<QString> &failure) {
        // This runs inside the job's own signal, so deletion has to wait for the event loop.
        removal->deleteLater();
        Notifications::postSignedOut();
        if (then)
            then(failure);
    };
    QObject::connect(removal, &SecretJob::finished, context, [done] { done(std::nullopt); });
    QObject::connect(removal, &SecretJob::failed, context,
                     [done](const SecretError &error) { done(error.description()); });
}

std::optional<SettingsError> adoptBundleCloudURL()
{
    const auto bundleURL = Bundle::string(Bundle::cloudURLKey);
    if (!bundleURL)
        return std::nullopt;
    if (Bundle::contains(Bundle::serverURLKey))
        return std::nullopt;
    // With nothing adopted yet the two sides differ and the switch goes ahead. Afterwards a
    // provider the user picks survives restarts, until a build brings another address.
    if (store().string(Key::adoptedCloudURL) == bundleURL)
        return std::nullopt;
    // The adopted address is stored last, so it is only remembered once the
    // switch itself was saved.
    if (auto error = store().setString(Key::provider, rawValue(Provider::account)))
        return error;
    // Without a stored address accountURL() falls through to the build's. If the removal fails,
    // the provider saved above stays, and the next start repeats both steps.
    if (auto error = store().remove(Key::accountURL))
        return error;
    return store().setString(Key::adoptedCloudURL, *bundleURL);
}

QString choiceLabel(Provider provider, const std::optional<QString> &chosenGeminiModel)
{
    switch (provider) {
    case Provider::ollama:
        return QStringLiteral("Office server (") + model() + QLatin1Char(')');
    case Provider::gemini:
        // The model tested is the menu entry's own, not the configured one; any other model, or
        // none, gets the Flash-Lite label.
        if (chosenGeminiModel == QStringLiteral("gemini-3.8-flash"))
            return QStringLiteral("Gemini 3.8 Flash (more accurate)");
        return QStringLiteral("Gemini Flash-Lite (faster)");
    case Provider::grok:
        return QStringLiteral("Grok (") + grokModel() + QLatin1Char(')');
    case Provider::account:
        return QStringLiteral("Varnelo account (your plan)");
    }
    return {};
}

bool isSelected(Provider provider, const std::optional<QString> &chosenGeminiModel)
{
    if (provider != currentProvider())
        return false;
    if (!chosenGeminiModel)
        return true;
    // With "gemini-3.8-flash" configured, only the gemini-flash choice matches. A configured model
    // outside the table selects neither Gemini entry.
    return *chosenGeminiModel == geminiModel();
}

QString modelDescription()
{
    static const QString dot = QStringLiteral(" \u00B7 ");
    switch (currentProvider()) {
    case Provider::ollama:
        return QStringLiteral("Office server (") + model() + QLatin1Char(')');
    case Provider::gemini:
        return geminiModel() + dot + QStringLiteral("Gemini");
    case Provider::grok:
        return grokModel() + dot + QStringLiteral("Grok");
    case Provider::account: {
        const QString email = accountEmail();
        return email.isEmpty() ? QStringLiteral("Varnelo") : QStringLiteral("Varnelo") + dot + email;
    }
    }
    return {};
}

namespace {

// The host as it was written: QUrl folds host names to lower case, but an
// address typed as "LOCALHOST" does not count as this computer.
QString hostAsWritten(const QString &address, const QString &parsedHost)
{
    qsizetype start = address.indexOf(QStringLiteral("://"));
    start = start < 0 ? 0 : start + 3;
    qsizetype end = start;
    while (end < address.size() && !QStringLiteral("/?#").contains(address.at(end)))
        ++end;
    const QString authority = address.mid(start, end - start);
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    const QString hostAndPort = authority.mid(at + 1);
    // Searching for the parsed host also skips the brackets of an IPv6 address, since QUrl gives
    // "::1" for "[::1]". A host that QUrl rewrote beyond letter case isn't found, and the parsed
    // form is used.
    const qsizetype found = hostAndPort.indexOf(parsedHost, 0, Qt::CaseInsensitive);
    return found < 0 ? parsedHost : hostAndPort.mid(found, parsedHost.size());
}

} // namespace

bool isLocalServer()
{
    const QString address = serverURL();
    const QUrl url(address, QUrl::StrictMode);
    // An address that does not parse, or has no host, is treated as localhost and so counts as
    // local.
    QString host = url.isValid() ? hostAsWritten(address, url.host()) : QString();
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    return host == QStringLiteral("localhost") || host == QStringLiteral("127.0.0.1")
           || host == QStringLiteral("::1");
}

bool isSandboxed()
{
    // The variable's presence decides, even with an empty value, and it is looked up once per
    // process.
    static const bool sandboxed = qEnvironmentVariableIsSet("APP_SANDBOX_CONTAINER_ID");
    return sandboxed;
}

} // namespace Config
