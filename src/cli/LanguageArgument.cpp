/*
 * Finds a language by exact id, gathering the ids it passes over so that a failed search can list
 * them.
 */
#include "LanguageArgument.h"

#include "Arguments.h"

OutputLanguage languageArgument(const QString &id)
{
    QStringList ids;
    for (const OutputLanguage &language : OutputLanguage::all()) {
        if (language.id == id)
            return language;
        ids << language.id;
    }
    throw UsageError(QStringLiteral("Unknown language id \"%1\"; known ids: %2.").arg(id, ids.join(QStringLiteral(", "))));
}
