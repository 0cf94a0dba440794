/*
 * Checks how the state of the GNOME Shell extension is worked out, how the extension is turned on
 * and how a keyboard shortcut for toggling is added, first against settings kept in memory and at
 * the end against GIO itself. Tests that change settings mostly follow one path: seed the keys,
 * clear the log of writes, call the function, then compare the stored values, the log or both.
 * Seeding goes through the same setters and is logged too, which is why the clearing comes after
 * it. In-memory settings are built anew for each scenario, so nothing carries over between them.
 */
#include "ExtensionSwitch.h"
#include "GioSettings.h"
#include "GnomeShell.h"
#include "MemoryGnomeSettings.h"
#include "ToggleShortcut.h"

#include <gtest/gtest.h>

namespace {

using ExtensionSwitch::Facts;
using ExtensionSwitch::Status;

const QString uuid = QString::fromLatin1(GnomeShell::uuid);
// The last member is the path. It stays empty for a schema with one fixed place;
// MemoryGnomeSettings::check answers keyMissing when such a key carries a path.
const GnomeSettings::Key enabledKey{QStringLiteral("org.gnome.shell"), QStringLiteral("enabled-extensions"), {}};
const GnomeSettings::Key disabledKey{QStringLiteral("org.gnome.shell"), QStringLiteral("disabled-extensions"), {}};
// The sense is inverted: true switches user extensions off, so allowing them means writing false.
const GnomeSettings::Key userOffKey{QStringLiteral("org.gnome.shell"), QStringLiteral("disable-user-extensions"), {}};
const GnomeSettings::Key listKey{ToggleShortcut::mediaKeysSchema, QStringLiteral("custom-keybindings"), {}};

// Key of one field of the shortcut numbered n. The fields of an entry share its path, so the tests
// use entry(n, "name").path wherever the list has to name the whole entry; for n = 3 that path
// ends in "custom3/".
GnomeSettings::Key entry(int n, const char *field)
{
    return {ToggleShortcut::entrySchema, QLatin1String(field),
            ToggleShortcut::entryFolder + QStringLiteral("custom%1/").arg(n)};
}

// Unwraps a result that must hold a value. An error is recorded as a failure without ending the
// test, and T() is returned so that the following comparison has something to work on.
template<typename T>
T value(const GnomeSettings::Result<T> &result)
{
    EXPECT_TRUE(std::holds_alternative<T>(result));
    return valueOr(result, T());
}

// Installed, enabled and made for GNOME Shell 43: only the shell's part is missing.
Facts enabledOn43()
{
    Facts facts;
    facts.installed = true;
    facts.supportedShellVersions = {QStringLiteral("43")};
    // A point release against a list that names only the major number: 43.9 has to match 43, or
    // the unchanged facts would no longer give needsLogin.
    facts.shellVersion = QStringLiteral("43.9");
    facts.enabledExtensions = {QStringLiteral("other@example.org"), uuid};
    return facts;
}

TEST(ExtensionSwitch, WhyTheExtensionRunsOrNot)
{
    struct Case
    {
        const char *name;
        std::function<void(Facts &)> change;
        Status expected;
    };
    // Where facts disagree, the cases fix which one wins: an owned bus name over switched-off
    // extensions, a disabled entry over an enabled one, and a state reported by the shell over
    // matching versions.
    const QList<Case> cases = {
        {"its bus name is owned", [](Facts &f) { f.answers = true; f.userExtensionsDisabled = true; }, Status::active},
        {"enabled, but the running shell never read it", [](Facts &) {}, Status::needsLogin},
        {"not among the enabled", [](Facts &f) { f.enabledExtensions = {QStringLiteral("other@example.org")}; },
         Status::notEnabled},
        {"enabled and also disabled", [](Facts &f) { f.disabledExtensions = {uuid}; }, Status::notEnabled},
        {"user extensions switched off", [](Facts &f) { f.userExtensionsDisabled = true; },
         Status::blockedByUserSetting},
        {"made for another shell", [](Facts &f) { f.shellVersion = QStringLiteral("44.2"); }, Status::unsupportedShell},
        {"another shell, versions not checked",
         [](Facts &f) {
             // 44.2 is not covered by the supported 43. With validation off that no longer counts,
             // and the answer is needsLogin again, as for the unchanged facts.
             f.shellVersion = QStringLiteral("44.2");
             f.versionValidationDisabled = true;
         },
         Status::needsLogin},
        {"the shell says out of date", [](Facts &f) { f.shellState = ExtensionSwitch::shellStateOutOfDate; },
         Status::unsupportedShell},
        {"the shell says it failed", [](Facts &f) { f.shellState = ExtensionSwitch::shellStateError; },
         Status::failed},
        {"not in any extensions folder", [](Facts &f) { f.installed = false; }, Status::notInstalled},
        {"known to the shell from a folder Varnelo did not look in",
         [](Facts &f) {
             // A state reported by the shell proves that the extension exists even when no folder
             // was found, so the answer is not notInstalled. The emptied list then decides for
             // notEnabled.
             f.installed = false;
             f.shellState = 2;
             f.enabledExtensions.clear();
         },
         Status::notEnabled},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case, because change edits the facts in place.
        Facts facts = enabledOn43();
        c.change(facts);
        EXPECT_EQ(ExtensionSwitch::classify(facts), c.expected) << c.name;
        EXPECT_FALSE(ExtensionSwitch::statusName(c.expected).isEmpty()) << c.name;
    }
}

TEST(ExtensionSwitch, ShellVersions)
{
    struct Case
    {
        QString version;
        QStringList supported;
        bool expected;
    };
    const QList<Case> cases = {
        {QStringLiteral("43.9"), {QStringLiteral("43")}, true},
        {QStringLiteral("43"), {QStringLiteral("42"), QStringLiteral("43")}, true},
        {QStringLiteral("44.1"), {QStringLiteral("43")}, false},
        {QStringLiteral("43.9"), {QStringLiteral("4")}, false},
        {QStringLiteral("3.38.1"), {QStringLiteral("3.38")}, true},
        {QStringLiteral("3.36.4"), {QStringLiteral("3.38")}, false},
        {QString(), {QStringLiteral("43")}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExtensionSwitch::supports(c.supported, c.version), c.expected) << c.version.toStdString();
}

// Enabling has to edit both lists, since an entry in disabled-extensions overrules one in
// enabled-extensions. Here {other} becomes {other, uuid} and {uuid, paused} becomes {paused}; a
// setter replaces the whole list, so the user's entries survive only if they are read and written
// back.
TEST(ExtensionSwitch, TurningOnKeepsTheUsersOtherExtensions)
{
    MemoryGnomeSettings settings;
    const QString other = QStringLiteral("dash-to-dock@micxgx.gmail.com");
    const QString paused = QStringLiteral("paused@example.org");
    settings.setStrings(enabledKey, {other});
    settings.setStrings(disabledKey, {uuid, paused});
    settings.writes.clear();

    // The result is an optional error, so false means success.
    EXPECT_FALSE(ExtensionSwitch::enable(settings, uuid));
    EXPECT_EQ(value(settings.strings(enabledKey)), (QStringList{other, uuid}));
    EXPECT_EQ(value(settings.strings(disabledKey)), QStringList{paused});

    Facts facts;
    EXPECT_FALSE(ExtensionSwitch::readSettings(settings, facts));
    EXPECT_EQ(facts.enabledExtensions, (QStringList{other, uuid}));

    // Again: nothing left to change.
    settings.writes.clear();
    // The lists have to be compared before writing: storing an unchanged value would still add a
    // line to the log.
    EXPECT_FALSE(ExtensionSwitch::enable(settings, uuid));
    EXPECT_TRUE(settings.writes.isEmpty()) << settings.writes.join(QLatin1Char(' ')).toStdString();
}

TEST(ExtensionSwitch, AllowingExtensionsClearsTheSwitchThenEnables)
{
    MemoryGnomeSettings settings;
    settings.setBoolean(userOffKey, true);
    settings.writes.clear();
    EXPECT_FALSE(ExtensionSwitch::allowExtensionsAndEnable(settings, uuid));
    // The log is compared whole and in order. Clearing the switch comes first, so that a failure
    // there can stop the call before the extension is enabled. The disabled list is absent because
    // it does not hold the uuid and needs no change.
    EXPECT_EQ(settings.writes,
              (QStringList{QStringLiteral("disable-user-extensions=false"), QStringLiteral("enabled-extensions=") + uuid}));
}

TEST(ExtensionSwitch, FailuresAreReportedAndChangeNothing)
{
    {
        MemoryGnomeSettings settings;
        settings.lock(QStringLiteral("enabled-extensions"));
        const auto error = ExtensionSwitch::enable(settings, uuid);
        // Stops here on an empty optional, since the next line dereferences it.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), GnomeSettingsError::Kind::notWritable);
        // A lock refuses writes only. The key can still be read and gives its default, the empty
        // list.
        EXPECT_TRUE(value(settings.strings(enabledKey)).isEmpty());
        EXPECT_TRUE(error->description().endsWith(QLatin1Char('.')));
    }
    {
        MemoryGnomeSettings settings;
        // With the schema gone, reads fail as well as writes, so readSettings has to hand on an
        // error too.
        settings.removeSchema(QStringLiteral("org.gnome.shell"));
        const auto error = ExtensionSwitch::enable(settings, uuid);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), GnomeSettingsError::Kind::schemaMissing);
        Facts facts;
        EXPECT_TRUE(ExtensionSwitch::readSettings(settings, facts));
    }
    {
        // Allowing extensions fails: Varnelo's extension is not enabled either.
        MemoryGnomeSettings settings;
        // Has to come before the lock, which would refuse this write as well.
        settings.setBoolean(userOffKey, true);
        settings.lock(QStringLiteral("disable-user-extensions"));
        const auto error = ExtensionSwitch::allowExtensionsAndEnable(settings, uuid);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), GnomeSettingsError::Kind::notWritable);
        // enabled-extensions is not locked here, so its being empty shows that the call gave up
        // after the first failure.
        EXPECT_TRUE(value(settings.strings(enabledKey)).isEmpty());
    }
}

// Two choices are traced here. For the place, custom0 and custom2 are listed and custom1 still
// holds a command, so the first free number is 3. For the keys, custom0 already uses the first
// choice, so the next one, <Super><Alt>w, is taken.
TEST(ToggleShortcut, AddsOneEntryBesideTheUsersOwnAndOnlyOnce)
{
    MemoryGnomeSettings settings;
    // The user's shortcuts: custom0 takes Varnelo's first choice of keys;
    // custom1 is not listed but still holds a removed shortcut's values.
    settings.setString(entry(0, "name"), QStringLiteral("Terminal"));
    settings.setString(entry(0, "command"), QStringLiteral("gnome-terminal"));
    // A capital W, whereas the binding expected below has a small w: letter case must not hide a
    // clash of keys.
    settings.setString(entry(0, "binding"), QStringLiteral("<Control><Alt>W"));
    settings.setString(entry(1, "command"), QStringLiteral("old-thing"));
    settings.setString(entry(2, "command"), QStringLiteral("firefox"));
    settings.setStrings(listKey, {entry(0, "name").path, entry(2, "name").path});
    settings.writes.clear();

    const QString command = QStringLiteral("/usr/bin/varnelo toggle");
    const auto added = ToggleShortcut::ensure(settings, command);
    ASSERT_TRUE(std::holds_alternative<ToggleShortcut::Shortcut>(added));
    const ToggleShortcut::Shortcut shortcut = std::get<ToggleShortcut::Shortcut>(added);
    EXPECT_TRUE(shortcut.created);
    EXPECT_EQ(shortcut.path, entry(3, "name").path);
    EXPECT_EQ(shortcut.binding, QStringLiteral("<Super><Alt>w"));
    EXPECT_EQ(value(settings.string(entry(3, "name"))), QStringLiteral("Varnelo"));
    EXPECT_EQ(value(settings.string(entry(3, "command"))), command);
    EXPECT_EQ(value(settings.string(entry(3, "binding"))), QStringLiteral("<Super><Alt>w"));
    EXPECT_EQ(value(settings.strings(listKey)),
              (QStringList{entry(0, "name").path, entry(2, "name").path, entry(3, "name").path}));
    // The entry is whole before the list names it.
    ASSERT_FALSE(settings.writes.isEmpty());
    // Only the last write is pinned down; the order of the entry's own fields is left open.
    EXPECT_TRUE(settings.writes.last().startsWith(QStringLiteral("custom-keybindings=")));
    // The user's entries are as they were.
    EXPECT_EQ(value(settings.string(entry(0, "binding"))), QStringLiteral("<Control><Alt>W"));
    EXPECT_EQ(value(settings.string(entry(1, "command"))), QStringLiteral("old-thing"));

    settings.writes.clear();
    // The second call finds the entry made above and returns the same path and keys, with created
    // now false.
    const auto again = ToggleShortcut::ensure(settings, command);
    ASSERT_TRUE(std::holds_alternative<ToggleShortcut::Shortcut>(again));
    EXPECT_EQ(std::get<ToggleShortcut::Shortcut>(again),
              (ToggleShortcut::Shortcut{shortcut.path, shortcut.binding, false}));
    EXPECT_TRUE(settings.writes.isEmpty());
}

// The stored command and the requested one differ in their text, one bare and one with a full
// path. They still have to count as the same shortcut, or a second one would be added. The
// returned keys are the user's own, not one of the candidates put in their place.
TEST(ToggleShortcut, TheUsersOwnVarneloShortcutIsKept)
{
    MemoryGnomeSettings settings;
    settings.setString(entry(5, "command"), QStringLiteral("varnelo toggle"));
    settings.setString(entry(5, "binding"), QStringLiteral("<Super>v"));
    settings.setStrings(listKey, {entry(5, "name").path});
    settings.writes.clear();
    const auto kept = ToggleShortcut::ensure(settings, QStringLiteral("/opt/varnelo/bin/varnelo toggle"));
    ASSERT_TRUE(std::holds_alternative<ToggleShortcut::Shortcut>(kept));
    EXPECT_EQ(std::get<ToggleShortcut::Shortcut>(kept),
              (ToggleShortcut::Shortcut{entry(5, "name").path, QStringLiteral("<Super>v"), false}));
    EXPECT_TRUE(settings.writes.isEmpty());
}

TEST(ToggleShortcut, NothingIsWrittenWhenItCannotBeDone)
{
    {
        MemoryGnomeSettings settings;
        QStringList listed;
        // Entry n takes candidate n, so no keys are left however long the candidate list is. No
        // commands are set, so none of these entries can pass for an existing toggle shortcut.
        for (int n = 0; n < ToggleShortcut::candidateBindings().size(); ++n) {
            settings.setString(entry(n, "binding"), ToggleShortcut::candidateBindings()[n]);
            listed << entry(n, "name").path;
        }
        settings.setStrings(listKey, listed);
        settings.writes.clear();
        const auto result = ToggleShortcut::ensure(settings, QStringLiteral("varnelo toggle"));
        ASSERT_TRUE(std::holds_alternative<GnomeSettingsError>(result));
        EXPECT_EQ(std::get<GnomeSettingsError>(result).kind(), GnomeSettingsError::Kind::shortcutsTaken);
        EXPECT_TRUE(std::get<GnomeSettingsError>(result).description().contains(QStringLiteral("varnelo toggle")));
        EXPECT_TRUE(settings.writes.isEmpty());
    }
    {
        MemoryGnomeSettings settings;
        // Only the list's schema goes; entries could still be written. An empty log therefore
        // shows that the list is read before any entry is stored.
        settings.removeSchema(ToggleShortcut::mediaKeysSchema);
        const auto result = ToggleShortcut::ensure(settings, QStringLiteral("varnelo toggle"));
        ASSERT_TRUE(std::holds_alternative<GnomeSettingsError>(result));
        EXPECT_EQ(std::get<GnomeSettingsError>(result).kind(), GnomeSettingsError::Kind::schemaMissing);
        EXPECT_TRUE(settings.writes.isEmpty());
    }
}

TEST(ToggleShortcut, CommandsAndKeysInWords)
{
    EXPECT_EQ(ToggleShortcut::commandFor(QStringLiteral("/usr/bin/varnelo")), QStringLiteral("/usr/bin/varnelo toggle"));
    EXPECT_EQ(ToggleShortcut::commandFor(QStringLiteral("/home/me/My Apps/varnelo")),
              QStringLiteral("'/home/me/My Apps/varnelo' toggle"));
    // Nothing can be escaped inside single quotes in a shell, so the quote in the name closes the
    // string, follows as \' and opens it again. The backslash is doubled here only for the C++
    // literal.
    EXPECT_EQ(ToggleShortcut::commandFor(QStringLiteral("/home/o'neil/varnelo")),
              QStringLiteral("'/home/o'\\''neil/varnelo' toggle"));
    struct Case
    {
        QString command;
        bool toggles;
    };
    // The program's file name and its argument decide, whatever the folder or quoting.
    // "not-varnelo" merely ends in the right name and does not count.
    for (const Case &c : QList<Case>{{QStringLiteral("varnelo toggle"), true},
                                     {QStringLiteral("/usr/bin/varnelo toggle"), true},
                                     {QStringLiteral("'/home/me/My Apps/varnelo' toggle"), true},
                                     {QStringLiteral("varnelo settings"), false},
                                     {QStringLiteral("not-varnelo toggle"), false},
                                     {QString(), false}})
        EXPECT_EQ(ToggleShortcut::isToggleCommand(c.command), c.toggles) << c.command.toStdString();
    // A one-letter key is shown as a capital, while a named key such as period keeps its spelling.
    EXPECT_EQ(ToggleShortcut::readable(QStringLiteral("<Control><Alt>w")), QStringLiteral("Ctrl+Alt+W"));
    EXPECT_EQ(ToggleShortcut::readable(QStringLiteral("<Super>period")), QStringLiteral("Super+period"));
}

// GIO itself, on its in-memory backend with the schemas this machine has.
TEST(GioSettings, ReadsWritesAndRefusesWhatItDoesNotKnow)
{
    // GIO picks its default backend once per process, so this has to be set before the first
    // settings object exists. Otherwise the writes below could reach the user's real settings.
    qputenv("GSETTINGS_BACKEND", "memory");
    GioSettings settings;
    const auto enabled = settings.strings(enabledKey);
    if (const auto *error = std::get_if<GnomeSettingsError>(&enabled);
        error && error->kind() == GnomeSettingsError::Kind::schemaMissing)
        GTEST_SKIP() << "GNOME Shell's settings are not installed";
    EXPECT_FALSE(settings.setStrings(enabledKey, {QStringLiteral("a@b"), uuid}));
    EXPECT_EQ(value(settings.strings(enabledKey)), (QStringList{QStringLiteral("a@b"), uuid}));
    EXPECT_FALSE(settings.setBoolean(userOffKey, true));
    EXPECT_TRUE(value(settings.boolean(userOffKey)));

    // std::get throws when the result holds a value, so an unexpected success fails the test too.
    const auto kindOf = [](const auto &result) {
        return std::get<GnomeSettingsError>(result).kind();
    };
    // GSettings ends the whole process on an unknown schema or key. Both therefore have to be
    // detected beforehand and come back as errors.
    EXPECT_EQ(kindOf(settings.boolean({QStringLiteral("org.varnelo.none"), QStringLiteral("x"), {}})),
              GnomeSettingsError::Kind::schemaMissing);
    EXPECT_EQ(kindOf(settings.boolean({QStringLiteral("org.gnome.shell"), QStringLiteral("no-such-key"), {}})),
              GnomeSettingsError::Kind::keyMissing);
    EXPECT_EQ(kindOf(settings.string(enabledKey)), GnomeSettingsError::Kind::wrongType);
    EXPECT_EQ(settings.setString(enabledKey, QStringLiteral("x"))->kind(), GnomeSettingsError::Kind::wrongType);

    // A relocatable entry needs its path.
    const auto media = settings.strings(listKey);
    // The media-keys schema can be missing where the shell's is installed; only these checks are
    // then left out.
    if (std::holds_alternative<QStringList>(media)) {
        EXPECT_FALSE(settings.setString(entry(7, "command"), QStringLiteral("varnelo toggle")));
        EXPECT_EQ(value(settings.string(entry(7, "command"))), QStringLiteral("varnelo toggle"));
        // An entry that was never written reads as its default, an empty string, and not as an
        // error. It also shows that the write to entry 7 stayed at its own path.
        EXPECT_EQ(value(settings.string(entry(8, "command"))), QString());
        EXPECT_EQ(kindOf(settings.string({ToggleShortcut::entrySchema, QStringLiteral("command"), {}})),
                  GnomeSettingsError::Kind::keyMissing);
    }
}

} // namespace
