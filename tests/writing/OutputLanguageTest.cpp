/*
 * Checks how the language table, the stored settings and the tone names turn into usable values. A
 * settings test builds a TestSettings first and writes through its store(); the static functions
 * of OutputLanguage then read what was written. Stored ids pass through enabledIDs, which drops
 * unknown ones, and current picks from what is left, while explainLanguage doesn't consult that
 * list. Absent, wrongly typed and unknown values have fallbacks of their own, which the tests keep
 * apart.
 */
#include "OutputLanguage.h"
#include "Tone.h"

#include "Config.h"
#include "TestSettings.h"

#include <gtest/gtest.h>

namespace Key = Config::Key;

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList ids(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *id : list)
        result.append(u(id));
    return result;
}

} // namespace

TEST(OutputLanguage, TableHasElevenRowsInOrder)
{
    const struct { const char *id, *label, *prompt; } rows[] = {
        {"en", "English", "English"},
        {"bn", "বাংলা", "Bangla, in Bengali script (বাংলা)"},
        {"hi", "हिन्दी Hindi", "Hindi, in Devanagari script (हिन्दी)"},
        {"ur", "اردو Urdu", "Urdu, in Urdu script (اردو)"},
        {"ar", "العربية Arabic", "Arabic, in Arabic script (العربية)"},
        {"fr", "Français", "French"},
        {"es", "Español", "Spanish"},
        {"de", "Deutsch", "German"},
        {"zh", "中文", "Simplified Chinese (中文)"},
        {"ja", "日本語", "Japanese (日本語)"},
        {"ms", "Bahasa Melayu", "Malay"},
    };
    const QList<OutputLanguage> &all = OutputLanguage::all();
    // Stops the test on a wrong count, because the loop below indexes the eleven rows by the size
    // of all().
    ASSERT_EQ(all.size(), 11);
    for (qsizetype i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].id, u(rows[i].id)) << i;
        EXPECT_EQ(all[i].label, u(rows[i].label)) << i;
        EXPECT_EQ(all[i].prompt, u(rows[i].prompt)) << i;
    }
}

TEST(OutputLanguage, RecordsAreEqualWhenAllThreeFieldsAre)
{
    const OutputLanguage en = OutputLanguage::find(u("en"));
    // The extra parentheses keep the commas of the braced initialiser from splitting the macro's
    // arguments. The three EXPECT_NE lines change one field at a time: prompt, label, id.
    EXPECT_EQ(en, (OutputLanguage{u("en"), u("English"), u("English")}));
    EXPECT_NE(en, (OutputLanguage{u("en"), u("English"), u("english")}));
    EXPECT_NE(en, (OutputLanguage{u("en"), u("Anglais"), u("English")}));
    EXPECT_NE(en, (OutputLanguage{u("EN"), u("English"), u("English")}));
}

TEST(OutputLanguage, FindIsExactWithEnglishFallback)
{
    // Lookup neither folds case nor trims: FR, and fr with a space on either side, miss the French
    // row and give English.
    const struct { const char *id; const char *expected; } cases[] = {
        {"en", "en"}, {"bn", "bn"}, {"ja", "ja"}, {"ms", "ms"}, {"fr", "fr"},
        {"EN", "en"}, {"FR", "en"}, {"Bn", "en"}, {"", "en"}, {"xx", "en"}, {" fr", "en"}, {"fr ", "en"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OutputLanguage::find(u(c.id)).id, u(c.expected)) << c.id;
    EXPECT_EQ(OutputLanguage::find(u("ja")).prompt, u("Japanese (日本語)"));
    EXPECT_EQ(OutputLanguage::english(), OutputLanguage::all().front());
}

TEST(OutputLanguage, FreshSettings)
{
    TestSettings settings;
    EXPECT_EQ(OutputLanguage::enabledIDs(), ids({"en", "bn"}));
    EXPECT_EQ(OutputLanguage::current().id, u("en"));
    EXPECT_EQ(OutputLanguage::explainLanguage().id, u("bn"));
    // These checks come after the reads, to show that falling back to a default writes nothing to
    // the store.
    EXPECT_FALSE(settings.store().contains(Key::enabledLanguages));
    EXPECT_FALSE(settings.store().contains(Key::outputLanguage));
}

TEST(OutputLanguage, EnabledIDsFilterUnknownIDsAndKeepRepeats)
{
    TestSettings settings;
    // A stored list that filters down to nothing gives en, not the en and bn of an absent key. In
    // the first row xx goes because it is unknown, not because it is doubled; the repeated ja
    // stays.
    const struct { QStringList stored; QStringList expected; } cases[] = {
        {ids({"xx", "fr", "xx"}), ids({"fr"})},
        {ids({"xx", "yy"}), ids({"en"})},
        {QStringList{}, ids({"en"})},
        {ids({"ja", "en", "ja"}), ids({"ja", "en", "ja"})},
        {ids({"FR", "de"}), ids({"de"})},
        {ids({"ms", "bn"}), ids({"ms", "bn"})},
    };
    for (const auto &c : cases) {
        settings.store().setStringArray(Key::enabledLanguages, c.stored);
        EXPECT_EQ(OutputLanguage::enabledIDs(), c.expected) << c.stored.join(u(",")).toStdString();
    }
}

TEST(OutputLanguage, EnabledLanguagesOfAnotherTypeCountAsAbsent)
{
    TestSettings settings;
    settings.store().setString(Key::enabledLanguages, u("fr"));
    EXPECT_EQ(OutputLanguage::enabledIDs(), ids({"en", "bn"}));
}

TEST(OutputLanguage, SetEnabledIDsStoresUnchangedAndEmptyAsEnglish)
{
    TestSettings settings;
    OutputLanguage::setEnabledIDs(ids({"xx", "fr", "fr"}));
    EXPECT_EQ(settings.store().stringArray(Key::enabledLanguages), ids({"xx", "fr", "fr"}));
    EXPECT_EQ(OutputLanguage::enabledIDs(), ids({"fr", "fr"}));
    // The empty list is replaced by en on writing. Unknown ids, as above, are stored as given and
    // dropped on reading.
    OutputLanguage::setEnabledIDs({});
    EXPECT_EQ(settings.store().stringArray(Key::enabledLanguages), ids({"en"}));
}

TEST(OutputLanguage, CurrentFollowsTheEnabledList)
{
    TestSettings settings;
    // The stored id wins if the filtered list holds it; otherwise the first enabled id is taken.
    // Output xx with de and bn gives de. Output bn with xx alone gives en, since the list has
    // become en by then.
    const struct { const char *output; QStringList enabled; const char *expected; } cases[] = {
        {"en", ids({"xx", "fr", "xx"}), "fr"},
        {"ja", ids({"en", "ja"}), "ja"},
        {"ja", ids({"en", "bn"}), "en"},
        {"bn", ids({"de", "bn"}), "bn"},
        {"xx", ids({"de", "bn"}), "de"},
        {"bn", ids({"xx"}), "en"},
    };
    for (const auto &c : cases) {
        settings.store().setString(Key::outputLanguage, u(c.output));
        settings.store().setStringArray(Key::enabledLanguages, c.enabled);
        EXPECT_EQ(OutputLanguage::current().id, u(c.expected)) << c.output;
    }
}

TEST(OutputLanguage, TurningALanguageOffAndOnAgainKeepsTheStoredChoice)
{
    TestSettings settings;
    settings.store().setString(Key::outputLanguage, u("ja"));
    OutputLanguage::setEnabledIDs(ids({"en", "ja"}));
    EXPECT_EQ(OutputLanguage::current().id, u("ja"));
    EXPECT_EQ(OutputLanguage::current().prompt, u("Japanese (日本語)"));
    // With ja no longer enabled, current takes the first entry, bn, rather than English. The
    // stored choice isn't overwritten, which is why enabling ja again brings it back.
    OutputLanguage::setEnabledIDs(ids({"bn", "en"}));
    EXPECT_EQ(OutputLanguage::current().id, u("bn"));
    EXPECT_EQ(settings.store().string(Key::outputLanguage), u("ja"));
    OutputLanguage::setEnabledIDs(ids({"en", "ja"}));
    EXPECT_EQ(OutputLanguage::current().id, u("ja"));
}

TEST(OutputLanguage, OutputLanguageOfAnotherTypeCountsAsAbsent)
{
    TestSettings settings;
    settings.store().setBoolean(Key::outputLanguage, true);
    // With bn first the two outcomes differ: an id outside the list would give bn, whereas an
    // absent one defaults to en, which the list holds.
    OutputLanguage::setEnabledIDs(ids({"bn", "en"}));
    EXPECT_EQ(OutputLanguage::current().id, u("en"));
}

TEST(OutputLanguage, ExplainLanguageIgnoresTheEnabledList)
{
    TestSettings settings;
    const struct { const char *stored; const char *expected; } cases[] = {
        {"bn", "bn"}, {"ja", "ja"}, {"xx", "en"}, {"", "en"}, {"BN", "en"}, {"en", "en"},
    };
    // Although en alone is enabled, bn and ja are still returned below. A stored id that is
    // unknown or empty gives en, while a removed key or an integer gives the default, bn.
    OutputLanguage::setEnabledIDs(ids({"en"}));
    for (const auto &c : cases) {
        settings.store().setString(Key::explainLanguage, u(c.stored));
        EXPECT_EQ(OutputLanguage::explainLanguage().id, u(c.expected)) << c.stored;
    }
    settings.store().remove(Key::explainLanguage);
    EXPECT_EQ(OutputLanguage::explainLanguage().id, u("bn"));
    settings.store().setInteger(Key::explainLanguage, 3);
    EXPECT_EQ(OutputLanguage::explainLanguage().id, u("bn"));
}

TEST(Tone, CasesRawValuesAndOrder)
{
    ASSERT_EQ(allTones(), (QList<Tone>{Tone::formal, Tone::friendly, Tone::short_}));
    // The raw value is short, but the enumerator needs its underscore because short is a C++
    // keyword. The spelling with the underscore is rejected as a raw value below.
    const struct { Tone tone; const char *raw; } cases[] = {
        {Tone::formal, "formal"}, {Tone::friendly, "friendly"}, {Tone::short_, "short"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(rawValue(c.tone), u(c.raw));
        EXPECT_EQ(toneFromRaw(u(c.raw)), c.tone);
    }
    EXPECT_EQ(toneFromRaw(u("Formal")), std::nullopt);
    EXPECT_EQ(toneFromRaw(u("short_")), std::nullopt);
    EXPECT_EQ(toneFromRaw(QString()), std::nullopt);
}
