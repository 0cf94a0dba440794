/*
 * Turns stored language ids into rows of one fixed table. Writing keeps ids as given, and unknown
 * ids are dropped or replaced only on reading, so callers get rows that exist. The current
 * language is resolved in two steps: the enabled list is filtered first, then the chosen id is
 * checked against it.
 */
#include "OutputLanguage.h"

#include "Config.h"
#include "SettingsStore.h"

#include <algorithm>

namespace {

OutputLanguage row(const char *id, const char *label, const char *prompt)
{
    return {QString::fromUtf8(id), QString::fromUtf8(label), QString::fromUtf8(prompt)};
}

const QString englishID = QStringLiteral("en");

} // namespace

const QList<OutputLanguage> &OutputLanguage::all()
{
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid.
    static const QList<OutputLanguage> table{
        row("en", "English", "English"),
        row("bn", "বাংলা", "Bangla, in Bengali script (বাংলা)"),
        row("hi", "हिन्दी Hindi", "Hindi, in Devanagari script (हिन्दी)"),
        row("ur", "اردو Urdu", "Urdu, in Urdu script (اردو)"),
        row("ar", "العربية Arabic", "Arabic, in Arabic script (العربية)"),
        row("fr", "Français", "French"),
        row("es", "Español", "Spanish"),
        row("de", "Deutsch", "German"),
        row("zh", "中文", "Simplified Chinese (中文)"),
        row("ja", "日本語", "Japanese (日本語)"),
        row("ms", "Bahasa Melayu", "Malay"),
    };
    return table;
}

const OutputLanguage &OutputLanguage::english()
{
    // Relies on English being the first row of the table; moving it would change every fallback.
    return all().front();
}

OutputLanguage OutputLanguage::find(const QString &id)
{
    for (const OutputLanguage &language : all()) {
        if (language.id == id)
            return language;
    }
    return english();
}

QStringList OutputLanguage::enabledIDs()
{
    const QStringList stored = SettingsStore::shared()
                                   .stringArray(Config::Key::enabledLanguages)
                                   .value_or(QStringList{englishID, QStringLiteral("bn")});
    // The default pair applies only when nothing is stored. A stored ["xx"] is filtered down to
    // nothing and becomes ["en"].
    QStringList ids;
    for (const QString &id : stored) {
        const bool known = std::any_of(all().cbegin(), all().cend(),
                                       [&id](const OutputLanguage &language) { return language.id == id; });
        if (known)
            ids.append(id);
    }
    if (ids.isEmpty())
        ids.append(englishID);
    return ids;
}

std::optional<SettingsError> OutputLanguage::setEnabledIDs(const QStringList &ids)
{
    return SettingsStore::shared().setStringArray(Config::Key::enabledLanguages,
                                           ids.isEmpty() ? QStringList{englishID} : ids);
}

OutputLanguage OutputLanguage::current()
{
    QString id = SettingsStore::shared().string(Config::Key::outputLanguage).value_or(englishID);
    const QStringList enabled = enabledIDs();
    // With "fr" stored and ["bn", "en"] enabled, this gives "bn". The list has at least one id, so
    // front() is valid.
    if (!enabled.contains(id))
        id = enabled.front();
    return find(id);
}

OutputLanguage OutputLanguage::explainLanguage()
{
    // An unknown stored id gives English here, not the default Bangla, because find() falls back
    // to the English row.
    return find(SettingsStore::shared().string(Config::Key::explainLanguage).value_or(QStringLiteral("bn")));
}
