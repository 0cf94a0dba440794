#pragma once

#include "OutputLanguage.h"

// The language row whose id is exactly `id`; throws UsageError naming the
// known ids otherwise (the panel would silently fall back to English, a
// command line should say so).
OutputLanguage languageArgument(const QString &id);
