/*
 * Checks how Config resolves each setting from two sources, the stored settings and a bundle of
 * preset values, and what it answers when neither has one. Each test builds a TestSettings first,
 * then changes the store or swaps the bundle and calls Config's free functions, which take no
 * settings argument and read whatever that object has put in place. Results are read through
 * Config and effects are looked up in the store by key, which tells a stored value from a mere
 * fallback.
 */
#include "Config.h"

#include "Bundle.h"
#include "SecretOutcome.h"
#include "TestSettings.h"

#include <gtest/gtest.h>

using Config::Provider;
namespace Key = Config::Key;

namespace {

// Neither address is a loopback one, so a server address taken from the bundle must also make
// isLocalServer() false.
const QString cloud = QStringLiteral("https://cloud.example");
const QString server = QStringLiteral("http://office.lan:11434");

// A cloud address with no server address beside it is what makes a bundle account-only.
QVariantMap accountOnlyBundle()
{
    return {{QStringLiteral("MorvantaCloudURL"), cloud}};
}

// The server address lifts the account-only rule: the stored provider counts again, while both
// addresses still serve as fallbacks.
QVariantMap bothBundle()
{
    return {{QStringLiteral("MorvantaCloudURL"), cloud}, {QStringLiteral("MorvantaServerURL"), server}};
}

} // namespace

// With both sources empty every getter gives its built-in value; the keys and the account address
// have none and come back as empty strings.
TEST(Config, DefaultsWithNothingStoredAndNoBundle)
{
    TestSettings settings;
    EXPECT_FALSE(Config::accountOnly());
    EXPECT_EQ(Config::currentProvider(), Provider::ollama);
    EXPECT_EQ(Config::serverURL(), QStringLiteral("http://localhost:11434"));
    EXPECT_EQ(Config::model(), QStringLiteral("gemma3:12b"));
    EXPECT_EQ(Config::geminiModel(), QStringLiteral("gemini-3.5-flash-lite"));
    EXPECT_EQ(Config::grokModel(), QStringLiteral("grok-4-fast-non-reasoning"));
    EXPECT_EQ(Config::geminiKey(), QString());
    EXPECT_EQ(Config::grokKey(), QString());
    EXPECT_EQ(Config::accountURL(), QString());
    EXPECT_TRUE(Config::restoreClipboard());
    EXPECT_TRUE(Config::isLocalServer());
    EXPECT_EQ(Config::modelDescription(), QStringLiteral("Office server (gemma3:12b)"));
}

// A provider is matched letter for letter, and whatever does not match falls back to ollama:
// "Gemini" differs from "gemini" only by its capital and is refused like the unknown "openai".
TEST(Config, StoredProviderNeedsAnExactRawValue)
{
    TestSettings settings;
    const struct { const char *stored; Provider expected; } cases[] = {
        {"gemini", Provider::gemini}, {"grok", Provider::grok}, {"account", Provider::account},
        {"ollama", Provider::ollama}, {"Gemini", Provider::ollama}, {"", Provider::ollama},
        {"openai", Provider::ollama},
    };
    for (const auto &c : cases) {
        settings.store().setString(Key::provider, QString::fromUtf8(c.stored));
        EXPECT_EQ(Config::currentProvider(), c.expected) << c.stored;
    }
    // A value of the wrong type counts as absent, so the default applies.
    settings.store().setBoolean(Key::provider, true);
    EXPECT_EQ(Config::currentProvider(), Provider::ollama);
}

// The bundle hides the stored provider and address without deleting them, which the second half
// shows by making the typed address visible again.
TEST(Config, AccountOnlyBundleOverridesStoredChoices)
{
    TestSettings settings(accountOnlyBundle());
    settings.store().setString(Key::provider, QStringLiteral("gemini"));
    settings.store().setString(Key::accountURL, QStringLiteral("https://typed.example"));
    EXPECT_TRUE(Config::accountOnly());
    EXPECT_EQ(Config::currentProvider(), Provider::account);
    EXPECT_EQ(Config::accountURL(), cloud);

    // The key's presence counts, whatever type its value has.
    settings.setBundle({{QStringLiteral("MorvantaCloudURL"), 42}});
    EXPECT_TRUE(Config::accountOnly());
    // 42 is no string and can't serve as an address, so the lookup goes on to the stored one
    // although the bundle still counts as account-only.
    EXPECT_EQ(Config::accountURL(), QStringLiteral("https://typed.example"));
}

TEST(Config, BundleWithBothAddressesIsNotAccountOnly)
{
    TestSettings settings(bothBundle());
    settings.store().setString(Key::provider, QStringLiteral("grok"));
    EXPECT_FALSE(Config::accountOnly());
    EXPECT_EQ(Config::currentProvider(), Provider::grok);
    EXPECT_EQ(Config::serverURL(), server);
    EXPECT_EQ(Config::accountURL(), cloud);
    // Adoption is for account-only bundles. Here it must leave the provider alone and must not
    // store its marker either, or a later account-only bundle with this address would be taken as
    // adopted already.
    Config::adoptBundleCloudURL();
    EXPECT_EQ(settings.store().string(Key::provider), QStringLiteral("grok"));
    EXPECT_FALSE(settings.store().contains(Key::adoptedCloudURL));
}

// adoptedCloudURL remembers which bundle address was taken over. Adoption runs only when it
// differs from the bundle's, so a choice the user makes afterwards survives the next start.
TEST(Config, AdoptionRunsOncePerBundleAddress)
{
    TestSettings settings(accountOnlyBundle());
    settings.store().setString(Key::provider, QStringLiteral("gemini"));
    settings.store().setString(Key::accountURL, QStringLiteral("https://typed.example"));

    Config::adoptBundleCloudURL();
    EXPECT_EQ(settings.store().string(Key::provider), QStringLiteral("account"));
    // The typed address is removed, not overwritten, so the account address now comes from the
    // bundle.
    EXPECT_FALSE(settings.store().contains(Key::accountURL));
    EXPECT_EQ(settings.store().string(Key::adoptedCloudURL), cloud);

    // Same address: later starts change nothing.
    settings.store().setString(Key::provider, QStringLiteral("gemini"));
    // Both values that adoption would reset are set again, so a second run would show in either of
    // them.
    settings.store().setString(Key::accountURL, QStringLiteral("https://typed.example"));
    Config::adoptBundleCloudURL();
    EXPECT_EQ(settings.store().string(Key::provider), QStringLiteral("gemini"));
    EXPECT_TRUE(settings.store().contains(Key::accountURL));

    // A changed address is adopted again.
    settings.setBundle({{QStringLiteral("MorvantaCloudURL"), QStringLiteral("https://new.example")}});
    Config::adoptBundleCloudURL();
    EXPECT_EQ(settings.store().string(Key::provider), QStringLiteral("account"));
    EXPECT_FALSE(settings.store().contains(Key::accountURL));
    EXPECT_EQ(settings.store().string(Key::adoptedCloudURL), QStringLiteral("https://new.example"));
}

// A number is enough to make a bundle account-only, but there is no address to adopt, so neither
// the provider nor the marker is written.
TEST(Config, AdoptionNeedsAStringAddress)
{
    TestSettings settings({{QStringLiteral("MorvantaCloudURL"), 7}});
    Config::adoptBundleCloudURL();
    EXPECT_FALSE(settings.store().contains(Key::provider));
    EXPECT_FALSE(settings.store().contains(Key::adoptedCloudURL));
}

// The order is stored string, then bundle, then the built-in default; a stored value of the wrong
// type is skipped.
TEST(Config, ServerAddressFallbacks)
{
    TestSettings settings({{QStringLiteral("MorvantaServerURL"), server}});
    EXPECT_EQ(Config::serverURL(), server);
    EXPECT_FALSE(Config::isLocalServer());
    settings.store().setString(Key::ollamaURL, QString());
    EXPECT_EQ(Config::serverURL(), QString()); // an empty stored address has no fallback
    // An address without a host counts as local.
    EXPECT_TRUE(Config::isLocalServer());
    settings.store().setInteger(Key::ollamaURL, 3); // wrong type: absent
    EXPECT_EQ(Config::serverURL(), server);
}

TEST(Config, LoopbackDetection)
{
    TestSettings settings;
    const struct { const char *url; bool local; } cases[] = {
        {"http://localhost:11434", true}, {"http://127.0.0.1:11434/", true}, {"http://[::1]:11434", true},
        {"http://LOCALHOST:11434", false}, {"http://LocalHost", false}, {"http://192.168.1.5:11434", false},
        {"http://office.lan", false}, {"not a url at all", true}, {"", true}, {"http://user@localhost:1", true},
        {"http://127.0.0.2:11434", false},
    };
    for (const auto &c : cases) {
        settings.store().setString(Key::ollamaURL, QString::fromUtf8(c.url));
        EXPECT_EQ(Config::isLocalServer(), c.local) << c.url;
    }
}

TEST(Config, KeysFallBackToTheBundleAndAreStoredTrimmed)
{
    TestSettings settings({{QStringLiteral("MorvantaGeminiKey"), QStringLiteral("bundle-gem")},
                           {QStringLiteral("MorvantaGrokKey"), QStringLiteral("bundle-grok")}});
    EXPECT_EQ(Config::geminiKey(), QStringLiteral("bundle-gem"));
    // Unlike the server address, an empty stored key does fall back to the bundle.
    settings.store().setString(Key::geminiKey, QString());
    EXPECT_EQ(Config::geminiKey(), QStringLiteral("bundle-gem"));

    QObject owner;
    // Only the ends are trimmed: "  \n user-key \t\n" is stored as "user-key". The checks below
    // need the write to be complete, hence the ASSERT.
    ASSERT_TRUE(SecretOutcome::of(Config::storeTrimmed(QStringLiteral("  \n user-key \t\n"), Key::geminiKey, &owner)).finished);
    EXPECT_EQ(settings.store().string(Key::geminiKey), QStringLiteral("user-key"));
    EXPECT_EQ(Config::geminiKey(), QStringLiteral("user-key"));

    // Nothing is left after trimming, so the entry is removed instead of being stored empty.
    ASSERT_TRUE(SecretOutcome::of(Config::storeTrimmed(QStringLiteral(" \n "), Key::geminiKey, &owner)).finished);
    EXPECT_FALSE(settings.store().contains(Key::geminiKey));
    EXPECT_EQ(Config::grokKey(), QStringLiteral("bundle-grok"));
}

TEST(Config, AccountAddressIsStoredWithoutBlanksOrSlashes)
{
    TestSettings settings;
    // Blanks and slashes go from both ends in any mixture, while the slash before "app" stays. A
    // null in the second column means nothing is left and the entry must be gone.
    const struct { const char *typed; const char *stored; } cases[] = {
        {"  https://varnelo.example/ \n", "https://varnelo.example"},
        {"https://varnelo.example/app//", "https://varnelo.example/app"},
        {"/varnelo.example/", "varnelo.example"},
        {" / / ", nullptr},
        {"\n//\n", nullptr},
    };
    for (const auto &c : cases) {
        // The old value makes a removal visible; without it the null rows would pass even if
        // nothing happened.
        settings.store().setString(Key::accountURL, QStringLiteral("before"));
        Config::setAccountURL(QString::fromUtf8(c.typed));
        if (c.stored)
            EXPECT_EQ(settings.store().string(Key::accountURL), QString::fromUtf8(c.stored)) << c.typed;
        else
            EXPECT_FALSE(settings.store().contains(Key::accountURL)) << c.typed;
    }
    settings.store().setString(Key::accountURL, QString());
    settings.setBundle({{QStringLiteral("MorvantaCloudURL"), cloud}, {QStringLiteral("MorvantaServerURL"), server}});
    EXPECT_EQ(Config::accountURL(), QString()); // a stored empty address wins over the bundle
}

TEST(Config, ChoiceTableTitlesAndCheckMarks)
{
    TestSettings settings;
    const auto &choices = Config::choices();
    // The indexing below is only valid with enough entries, so a wrong size ends the test here.
    ASSERT_EQ(choices.size(), 5);
    QStringList ids;
    for (const auto &c : choices)
        ids << c.id;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("ollama"), QStringLiteral("gemini-lite"), QStringLiteral("gemini-flash"),
                                QStringLiteral("grok"), QStringLiteral("account")}));
    EXPECT_EQ(choices[1].geminiModel, QStringLiteral("gemini-3.5-flash-lite"));
    EXPECT_EQ(choices[2].geminiModel, QStringLiteral("gemini-3.8-flash"));

    EXPECT_EQ(Config::choiceLabel(Provider::ollama), QStringLiteral("Office server (gemma3:12b)"));
    EXPECT_EQ(Config::choiceLabel(Provider::gemini), QStringLiteral("Gemini Flash-Lite (faster)"));
    // Two choices share the gemini provider, so the model picks between them; without one the
    // label is that of the stored or default model.
    EXPECT_EQ(Config::choiceLabel(Provider::gemini, QStringLiteral("gemini-3.8-flash")),
              QStringLiteral("Gemini 3.8 Flash (more accurate)"));
    EXPECT_EQ(Config::choiceLabel(Provider::grok), QStringLiteral("Grok (grok-4-fast-non-reasoning)"));
    EXPECT_EQ(Config::choiceLabel(Provider::account), QStringLiteral("Varnelo account (your plan)"));
    settings.store().setString(Key::model, QStringLiteral("llama3"));
    EXPECT_EQ(Config::choiceLabel(Provider::ollama), QStringLiteral("Office server (llama3)"));

    // Only the provider is stored here. The model is still the default, so the check mark belongs
    // to the Flash-Lite entry and not to its sibling.
    Config::setProvider(Provider::gemini);
    EXPECT_TRUE(Config::isSelected(Provider::gemini, QStringLiteral("gemini-3.5-flash-lite")));
    EXPECT_FALSE(Config::isSelected(Provider::gemini, QStringLiteral("gemini-3.8-flash")));
    EXPECT_TRUE(Config::isSelected(Provider::gemini));
    EXPECT_FALSE(Config::isSelected(Provider::ollama));
    // Changing the model alone moves the check mark, with the provider untouched.
    settings.store().setString(Key::geminiModel, QStringLiteral("gemini-3.8-flash"));
    EXPECT_TRUE(Config::isSelected(Provider::gemini, QStringLiteral("gemini-3.8-flash")));
}

TEST(Config, ModelDescriptionPerBackend)
{
    TestSettings settings;
    // The email is shown for the account alone, and an empty one takes its separator away too:
    // "Varnelo", not "Varnelo" and a dangling dot.
    const struct { Provider provider; const char *email; const char *expected; } cases[] = {
        {Provider::gemini, "", "gemini-3.5-flash-lite \u00B7 Gemini"},
        {Provider::grok, "", "grok-4-fast-non-reasoning \u00B7 Grok"},
        {Provider::account, "", "Varnelo"},
        {Provider::account, "me@example.com", "Varnelo \u00B7 me@example.com"},
    };
    for (const auto &c : cases) {
        Config::setProvider(c.provider);
        settings.store().setString(Key::accountEmail, QString::fromUtf8(c.email));
        EXPECT_EQ(Config::modelDescription(), QString::fromUtf8(c.expected));
    }
}
