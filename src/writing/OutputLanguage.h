#pragma once

#include "SettingsError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One row of the fixed table of output languages, and the rules
// that resolve the settings "outputLanguage", "enabledLanguages" and
// "explainLanguage" to a row. The accessors read the shared settings store
// afresh on every call.
struct OutputLanguage
{
    QString id;     // short code, "en", "bn", ...
    QString label;  // what menus show, in the language's own script
    QString prompt; // how prompts name the language (and its script)

    friend bool operator==(const OutputLanguage &, const OutputLanguage &) = default;

    // The eleven rows, in table order (en, bn, hi, ur, ar, fr, es, de, zh, ja, ms).
    static const QList<OutputLanguage> &all();
    // The row whose id equals `id` exactly (case-sensitive); else the English row.
    static OutputLanguage find(const QString &id);
    // The English row.
    static const OutputLanguage &english();
    // The ids the panel's language menu offers, in menu order: the stored
    // "enabledLanguages" (default ["en", "bn"]) without ids missing from the
    // table (repeats kept); ["en"] when nothing is left. Never empty.
    static QStringList enabledIDs();
    // Stores `ids` unchanged under "enabledLanguages"; an empty list as ["en"].
    // Reports a change that could not be saved.
    static std::optional<SettingsError> setEnabledIDs(const QStringList &ids);
    // The row in effect for finished text: the stored "outputLanguage"
    // (default "en") when it is enabled, else the first enabled id.
    static OutputLanguage current();
    // The row in effect for explanations: the stored "explainLanguage"
    // (default "bn"), independent of the enabled list.
    static OutputLanguage explainLanguage();
};
