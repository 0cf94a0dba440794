/*
 * Reads, changes and clears settings through one table that ties each key to its kind, a way to
 * read its effective value and, where needed, its own way to store. start looks up the entry and
 * acts on it: plain settings are handled on the spot and finished is emitted before start returns.
 * Secrets take another path, through a job whose signals emit finished later. Mistakes in the
 * command are thrown as UsageError before anything is stored, and finished is not emitted for
 * them.
 */
#include "ConfigCommand.h"

#include "Arguments.h"
#include "Config.h"
#include "Console.h"
#include "DisplayText.h"
#include "LanguageArgument.h"
#include "OutputLanguage.h"
#include "SecretJob.h"
#include "Secrets.h"
#include "SettingsStore.h"

#include <functional>

namespace {

// Chooses how storeValue converts typed text when a key has no store function of its own; with
// one, the kind is not consulted.
enum class Kind { text, boolean, integer, list };

struct SettingKey
{
    QString name;
    Kind kind;
    // Set for values that must not be printed. It also sends "set" and "unset" through
    // storeSecret, so kind and store play no part for such a key.
    bool secret = false;
    // The value in effect, as the program sees it (defaults and fallbacks applied).
    std::function<QString()> effective;
    // Stores a value typed by the user; empty when the default store applies
    // (secrets always go through Secrets).
    std::function<std::optional<SettingsError>(const QString &)> store;
};

SettingsStore &settings()
{
    return SettingsStore::shared();
}

// The fallback stands in only when the store holds no string for the key; a stored empty string is
// returned as it is.
QString storedText(const QString &key, const QString &fallback = {})
{
    return settings().string(key).value_or(fallback);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The match is exact, so "True", "1" and "yes" are refused rather than read as false.
bool parseBool(const QString &key, const QString &value)
{
    if (value == QStringLiteral("true"))
        return true;
    if (value == QStringLiteral("false"))
        return false;
    throw UsageError(QStringLiteral("%1 is true or false, not \"%2\".").arg(key, value));
}

QStringList parseLanguageList(const QString &value)
{
    QStringList ids;
    // Empty pieces are skipped and spaces around a piece dropped: "en, bn," yields "en" and "bn".
    // Order and repeats are passed on as typed.
    for (const QString &piece : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        ids << languageArgument(piece.trimmed()).id;
    }
    return ids;
}

// The table is built on the first call and lives until the program ends, so findKey can hand out
// references into it. Its entries hold functions, not values, so each "get" reads the setting as
// it is at that moment. The order here is the order in which the error for an unknown key lists
// the names.
const QList<SettingKey> &keys()
{
    namespace Key = Config::Key;
    static const QList<SettingKey> table = {
        {Key::provider, Kind::text, false, [] { return Config::rawValue(Config::currentProvider()); },
         [](const QString &v) {
             // Checked before saving, so an unknown name leaves the current provider as it was.
             const auto provider = Config::providerFromRaw(v);
             if (!provider)
                 throw UsageError(QStringLiteral("Unknown provider \"%1\"; choose ollama, gemini, grok or account.").arg(v));
             return Config::setProvider(*provider);
         }},
        {Key::model, Kind::text, false, [] { return Config::model(); }, {}},
        {Key::ollamaURL, Kind::text, false, [] { return DisplayText::withoutUserInfo(Config::serverURL()); }, {}},
        {Key::geminiKey, Kind::text, true, [] { return Config::geminiKey(); },
         {}},
        {Key::geminiModel, Kind::text, false, [] { return Config::geminiModel(); }, {}},
        {Key::grokKey, Kind::text, true, [] { return Config::grokKey(); },
         {}},
        {Key::grokModel, Kind::text, false, [] { return Config::grokModel(); },
         [](const QString &v) {
             // Spaces and tabs around the model name are dropped, as in the settings window.
             qsizetype s = 0, e = v.size();
             // The bounds close in from both ends: a tab, "abc" and a space have size 5, s stops
             // at 1 and e at 4, and mid(1, 3) stores "abc". For text that is all blanks s reaches
             // e, the second loop does not run and an empty string is stored.
             while (s < e && (v.at(s) == QLatin1Char(' ') || v.at(s) == QLatin1Char('\t')))
                 ++s;
             while (e > s && (v.at(e - 1) == QLatin1Char(' ') || v.at(e - 1) == QLatin1Char('\t')))
                 --e;
             return settings().setString(Key::grokModel, v.mid(s, e - s));
         }},
        {Key::restoreClipboard, Kind::boolean, false, [] { return boolText(Config::restoreClipboard()); }, {}},
        {Key::accountURL, Kind::text, false, [] { return DisplayText::withoutUserInfo(Config::accountURL()); },
         [](const QString &v) { return Config::setAccountURL(v); }},
        {Key::accountToken, Kind::text, true, [] { return Config::accountToken(); },
         {}},
        {Key::accountEmail, Kind::text, false, [] { return Config::accountEmail(); }, {}},
        {Key::adoptedCloudURL, Kind::text, false, [] { return storedText(Key::adoptedCloudURL); }, {}},
        {Key::outputLanguage, Kind::text, false, [] { return storedText(Key::outputLanguage, QStringLiteral("en")); },
         [](const QString &v) { return settings().setString(Key::outputLanguage, languageArgument(v).id); }},
        {Key::enabledLanguages, Kind::list, false,
         [] { return OutputLanguage::enabledIDs().join(QLatin1Char(',')); },
         [](const QString &v) { return OutputLanguage::setEnabledIDs(parseLanguageList(v)); }},
        {Key::explainLanguage, Kind::text, false, [] { return storedText(Key::explainLanguage, QStringLiteral("bn")); },
         [](const QString &v) { return settings().setString(Key::explainLanguage, languageArgument(v).id); }},
        {Key::settingsTab, Kind::integer, false,
         [] { return QString::number(settings().integer(Key::settingsTab).value_or(0)); }, {}},
        {Key::axStaleEntryCleared, Kind::boolean, false,
         [] { return boolText(settings().boolean(Key::axStaleEntryCleared).value_or(false)); }, {}},
    };
    return table;
}

// Compares names exactly, including case. It throws instead of returning nothing, so callers can
// use the result without a check.
const SettingKey &findKey(const QString &name)
{
    for (const SettingKey &key : keys()) {
        if (key.name == name)
            return key;
    }
    QStringList names;
    for (const SettingKey &key : keys())
        names << key.name;
    throw UsageError(QStringLiteral("Unknown setting \"%1\"; known settings: %2.").arg(name, names.join(QStringLiteral(", "))));
}

qint64 parseInteger(const QString &key, const QString &value)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    // ok is false for empty text, for "12abc" and for numbers too big for 64 bits. The store's own
    // limit is narrower or equal, applies alike on both sides of zero, and is itself allowed.
    if (!ok || number > SettingsStore::largestInteger || number < -SettingsStore::largestInteger)
        throw UsageError(QStringLiteral("%1 is a whole number between %2 and %3, not \"%4\".")
                             .arg(key, QString::number(-SettingsStore::largestInteger),
                                  QString::number(SettingsStore::largestInteger), value));
    return number;
}

std::optional<SettingsError> storeValue(const SettingKey &key, const QString &value)
{
    // A key's own function takes precedence, as it may validate or normalise in ways the kind
    // can't express. Secrets do not get this far, because start sends them to storeSecret.
    if (key.store)
        return key.store(value);
    // Text is converted before the store is called, so a value that can't be parsed throws and the
    // old setting stays. A new Kind needs its own case here.
    switch (key.kind) {
    case Kind::text:
        return settings().setString(key.name, value);
    case Kind::boolean:
        return settings().setBoolean(key.name, parseBool(key.name, value));
    case Kind::integer:
        return settings().setInteger(key.name, parseInteger(key.name, value));
    case Kind::list:
        return settings().setStringArray(key.name, value.split(QLatin1Char(','), Qt::SkipEmptyParts));
    }
    return std::nullopt;
}

// Exit status of a change: 0 when it was saved, else 1 after saying why.
int reported(const std::optional<SettingsError> &error)
{
    // An empty optional means the change was saved.
    if (!error)
        return 0;
    Console::errLine(error->description());
    return 1;
}

} // namespace

ConfigCommand::ConfigCommand(QObject *parent)
    : QObject(parent)
{
}

bool ConfigCommand::handles(const QString &command)
{
    return command == QStringLiteral("config");
}

void ConfigCommand::start(const QStringList &args)
{
    // No options are accepted, but a value with a single dash, such as -1 or the lone "-", is
    // still a positional. A value that begins with two dashes has to follow a bare "--".
    const Arguments parsed = Arguments::parse(args, {});
    const QStringList &p = parsed.positionals();
    if (p.isEmpty())
        throw UsageError(QStringLiteral("Say what to do: varnelo config get|set|unset KEY [VALUE]."));
    const QString action = p.first();

    if (action == QStringLiteral("get")) {
        if (p.size() != 2)
            throw UsageError(QStringLiteral("Usage: varnelo config get KEY."));
        const SettingKey &key = findKey(p.at(1));
        if (key.secret) {
            // A secret's value is only tested for being empty and is not printed.
            Console::outLine(key.effective().isEmpty() ? QStringLiteral("not set") : QStringLiteral("set"));
            Console::outLine(QStringLiteral("Keys and the sign-in are kept ") + Secrets::shared().whereKept()
                             + QLatin1Char('.'));
        } else {
            Console::outLine(key.effective());
        }
        emit finished(0);
        return;
    }
    if (action == QStringLiteral("set")) {
        if (p.size() != 3)
            throw UsageError(QStringLiteral("Usage: varnelo config set KEY VALUE (or - to read VALUE from standard input)."));
        // Looked up before standard input is read, so a misspelt key fails at once instead of
        // after the user has typed or piped a value.
        const SettingKey &key = findKey(p.at(1));
        // "-" reads the value from standard input, so a key or token need not
        // stand on the command line, in the shell's history and the process list.
        QString value = p.at(2);
        if (value == QStringLiteral("-")) {
            value = Console::readAllInput();
            // Drops the line ends that echo or a text file adds, so "abc\r\n" becomes "abc". Only
            // the end is touched; line breaks inside the value and spaces stay.
            while (value.endsWith(QLatin1Char('\n')) || value.endsWith(QLatin1Char('\r')))
                value.chop(1);
        }
        if (key.secret) {
            storeSecret(key.name, value);
            // Returns without emitting finished, since the outcome is not known yet; storeSecret
            // emits it when the job reports.
            return;
        }
        // storeValue may throw for a bad value. That happens before the emit, so the command ends
        // either with a status or with a usage mistake, not both.
        emit finished(reported(storeValue(key, value)));
        return;
    }
    if (action == QStringLiteral("unset")) {
        if (p.size() != 2)
            throw UsageError(QStringLiteral("Usage: varnelo config unset KEY."));
        const SettingKey &key = findKey(p.at(1));
        if (key.secret) {
            // Clearing a secret means storing empty text through the same job, and "get" reports
            // an empty secret as not set.
            storeSecret(key.name, QString());
            return;
        }
        // The entry is removed rather than overwritten, so later reads find nothing stored and
        // fall back to the default.
        emit finished(reported(settings().remove(key.name)));
        return;
    }
    throw UsageError(QStringLiteral("Unknown config action \"%1\"; use get, set or unset.").arg(action));
}

// Serves both "set" and "unset" and returns while the change is still pending. The command object
// must therefore outlive this call, as it receives the job's signals.
void ConfigCommand::storeSecret(const QString &key, const QString &value)
{
    // Done only once the place that keeps secrets has confirmed it.
    SecretJob *job = Config::storeTrimmed(value, key, this);
    connect(job, &SecretJob::finished, this, [this] { emit finished(0); });
    connect(job, &SecretJob::failed, this, [this](const SecretError &error) {
        Console::errLine(error.description());
        emit finished(1);
    });
}
