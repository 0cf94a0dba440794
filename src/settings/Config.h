#pragma once

#include "SettingsError.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;
class SecretJob;

// Stateless accessors over the settings store and the build's information
// dictionary: which backend and model are in use, where the servers live,
// which keys apply, and the user's preferences. Nothing is cached, so a value
// changed in the settings takes effect on the next request.
namespace Config {

enum class Provider { ollama, gemini, grok, account };

// The raw value a provider is stored under ("ollama", "gemini", ...).
QString rawValue(Provider provider);
// The backend's short name in status texts: "Office server", "Gemini", "Grok", "Varnelo".
QString statusName(Provider provider);
// The provider for an exact raw value; any other text (a capital letter
// included) is no provider.
std::optional<Provider> providerFromRaw(const QString &raw);

struct Choice
{
    QString id;
    Provider provider;
    std::optional<QString> geminiModel;
};

// Setting keys.
namespace Key {
inline const QString provider = QStringLiteral("provider");
inline const QString model = QStringLiteral("model");
inline const QString ollamaURL = QStringLiteral("ollamaURL");
inline const QString geminiKey = QStringLiteral("geminiKey");
inline const QString geminiModel = QStringLiteral("geminiModel");
inline const QString grokKey = QStringLiteral("grokKey");
inline const QString grokModel = QStringLiteral("grokModel");
inline const QString restoreClipboard = QStringLiteral("restoreClipboard");
inline const QString accountURL = QStringLiteral("accountURL");
inline const QString accountToken = QStringLiteral("accountToken");
inline const QString accountEmail = QStringLiteral("accountEmail");
inline const QString adoptedCloudURL = QStringLiteral("adoptedCloudURL");
inline const QString outputLanguage = QStringLiteral("outputLanguage");
inline const QString enabledLanguages = QStringLiteral("enabledLanguages");
inline const QString explainLanguage = QStringLiteral("explainLanguage");
inline const QString settingsTab = QStringLiteral("settingsTab");
inline const QString axStaleEntryCleared = QStringLiteral("axStaleEntryCleared");
} // namespace Key

// Defaults.
inline const QString defaultModel = QStringLiteral("gemma3:12b");
inline const QString defaultServerURL = QStringLiteral("http://localhost:11434");
inline const QString defaultGeminiModel = QStringLiteral("gemini-3.5-flash-lite");
inline const QString defaultGrokModel = QStringLiteral("grok-4-fast-non-reasoning");

// The backend choices of the menu, in menu order.
const QList<Choice> &choices();

bool accountOnly();
Provider currentProvider();
// Each setter reports a change that could not be saved; nothing changed then.
std::optional<SettingsError> setProvider(Provider provider);

// The Ollama / office server address.
QString serverURL();
QString model();
QString geminiModel();
QString grokModel();
QString geminiKey();
QString grokKey();
QString accountToken();
QString accountEmail();
// The stored string under `settingsKey` when non-empty, else the build's
// string under `bundleKey`, else empty.
QString storedOrBundle(const QString &settingsKey, const char *bundleKey);
bool restoreClipboard();
QString accountURL();
std::optional<SettingsError> setAccountURL(const QString &text);
// Stores `value` without surrounding blanks and line breaks under the secret
// `key` (the token or an API key), or removes the key wherever it is kept when
// nothing is left. The change counts once the returned job has finished; see
// Secrets.
SecretJob *storeTrimmed(const QString &value, const QString &key, QObject *parent);
// The answer to a token the website no longer accepts: removes `accountToken`
// wherever it is kept, then posts "MorvantaSignedOut" (also when the keyring
// could not drop it: the token is of no use any more) and calls `then`, with
// the keyring's sentence when the removal failed. Runs in `context`.
void forgetRejectedToken(QObject *context,
                         std::function<void(const std::optional<QString> &failure)> then = {});
// Called once at start-up: switches a fresh account-only build (or one whose
// account address changed) to the account service. Stops at the first change
// that could not be saved, so the adoption is tried again at the next start.
std::optional<SettingsError> adoptBundleCloudURL();

QString choiceLabel(Provider provider, const std::optional<QString> &geminiModel = std::nullopt);
bool isSelected(Provider provider, const std::optional<QString> &geminiModel = std::nullopt);
QString modelDescription();
bool isLocalServer();
bool isSandboxed();

} // namespace Config
