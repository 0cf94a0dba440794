/*
 * Takes GnomeTrust through a table of situations: each case prepares an extension folder and
 * in-memory settings, compares the offered texts, presses the default button and then checks the
 * settings and the reported outcome. The extension folders are found through two XDG variables,
 * which point into a temporary folder during the cases so that extensions installed on the machine
 * do not count. Settings, shell and trust are made anew for each case, while the folder is shared
 * and has to be emptied in between.
 */
#include "GnomeShell.h"
#include "GnomeTrust.h"
#include "MemoryGnomeSettings.h"
#include "ToggleShortcut.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString uuid = QString::fromLatin1(GnomeShell::uuid);
const GnomeSettings::Key enabledKey{QStringLiteral("org.gnome.shell"), QStringLiteral("enabled-extensions"), {}};
const GnomeSettings::Key userOffKey{QStringLiteral("org.gnome.shell"), QStringLiteral("disable-user-extensions"), {}};
const GnomeSettings::Key listKey{ToggleShortcut::mediaKeysSchema, QStringLiteral("custom-keybindings"), {}};

// The permission window's words and default button on GNOME while the
// extension does not run (no shell answers here), for each state of the
// settings and the extension folders, and what the default button does.
TEST(GnomeTrust, TheWindowFollowsTheExtensionsStateAndItsButtonActsOnIt)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    // This folder is never created, so no system-wide extension is found.
    qputenv("XDG_DATA_DIRS", data.filePath(QStringLiteral("none")).toUtf8());
    // Puts only metadata.json in place. The file is closed when metadata goes out of scope, so its
    // contents are on disk before GnomeTrust is built.
    const auto install = [&] {
        const QString folder = data.filePath(QStringLiteral("gnome-shell/extensions/") + uuid);
        QDir().mkpath(folder);
        QFile metadata(folder + QStringLiteral("/metadata.json"));
        metadata.open(QIODevice::WriteOnly);
        metadata.write(R"({"uuid": "shell@varnelo.app", "shell-version": ["43", "44"]})");
    };

    struct Case
    {
        const char *name;
        bool installed;
        std::function<void(MemoryGnomeSettings &)> setUp;
        QString heading;
        QString defaultLabel;
        QString alternativeLabel;
        bool staysOpen;
        // After the default button.
        std::function<bool(const MemoryGnomeSettings &)> done;
        QString outcomeStart;
    };
    // The list starts out empty, so a size of 1 means that exactly one shortcut was added.
    const auto shortcutAdded = [](const MemoryGnomeSettings &s) {
        return valueOr(s.strings(listKey), QStringList()).size() == 1;
    };
    // The fallback for the switch is true, which counts as switched off: a setting that cannot be
    // read does not pass for an enabled extension.
    const auto extensionEnabled = [](const MemoryGnomeSettings &s) {
        return valueOr(s.strings(enabledKey), QStringList()).contains(uuid) && !valueOr(s.boolean(userOffKey), true);
    };
    // Without an installed extension the shortcut is the default action, and no alternative
    // remains. The last two cases both expect an empty log, for different reasons: in one nothing
    // is left to set, in the other the write is refused. The locked key shows only after the
    // press, so its heading and labels equal those of the plain "not enabled" case.
    const QList<Case> cases = {
        {"not installed", false, [](MemoryGnomeSettings &) {}, QStringLiteral("Varnelo's GNOME Shell extension is missing"),
         QStringLiteral("Add Shortcut"), QString(), true, shortcutAdded, QStringLiteral("Added the shortcut Ctrl+Alt+W.")},
        {"installed, not enabled", true, [](MemoryGnomeSettings &) {},
         QStringLiteral("Turn on Varnelo's GNOME Shell extension"), QStringLiteral("Turn On Extension"),
         QStringLiteral("Add Shortcut"), true, extensionEnabled, QStringLiteral("Varnelo's extension is turned on.")},
        {"extensions switched off", true, [](MemoryGnomeSettings &s) { s.setBoolean(userOffKey, true); },
         QStringLiteral("Extensions are switched off"), QStringLiteral("Allow Extensions"), QStringLiteral("Add Shortcut"),
         true, extensionEnabled, QStringLiteral("Varnelo's extension is turned on.")},
        {"enabled, waiting for a login", true, [](MemoryGnomeSettings &s) { s.setStrings(enabledKey, {uuid}); },
         QStringLiteral("Log out and back in once"), QStringLiteral("OK"), QStringLiteral("Add Shortcut"), false,
         [](const MemoryGnomeSettings &s) { return s.writes.isEmpty(); }, QString()},
        {"enabled-extensions locked", true,
         [](MemoryGnomeSettings &s) { s.lock(QStringLiteral("enabled-extensions")); },
         QStringLiteral("Turn on Varnelo's GNOME Shell extension"), QStringLiteral("Turn On Extension"),
         QStringLiteral("Add Shortcut"), true, [](const MemoryGnomeSettings &s) { return s.writes.isEmpty(); },
         QStringLiteral("GNOME did not let Varnelo change the setting “enabled-extensions”")},
    };
    for (const Case &c : cases) {
        // Otherwise the folder installed for one case would still be found in the next.
        QDir(data.filePath(QStringLiteral("gnome-shell"))).removeRecursively();
        if (c.installed)
            install();
        MemoryGnomeSettings settings;
        c.setUp(settings);
        // Seeding is logged as well; without this the case that presets enabled-extensions could
        // not end with an empty log.
        settings.writes.clear();
        GnomeShell shell;
        // The expected texts hold only while no shell answers, so the test ends here if one does.
        ASSERT_FALSE(shell.isAvailable());
        // Declared after shell and settings, and so destroyed before them.
        GnomeTrust trust(shell, settings, QStringLiteral("/usr/bin/varnelo"));
        EXPECT_FALSE(trust.isProcessTrusted()) << c.name;
        EXPECT_FALSE(trust.canPostEvents()) << c.name;
        EXPECT_TRUE(trust.pastesByHand()) << c.name;

        // Read before the press, which can change the very state these texts describe.
        const PermissionTexts texts = trust.permissionTexts();
        EXPECT_EQ(texts.heading, c.heading) << c.name;
        EXPECT_EQ(texts.openSettingsLabel, c.defaultLabel) << c.name;
        EXPECT_EQ(texts.alternativeLabel, c.alternativeLabel) << c.name;
        EXPECT_EQ(texts.defaultStaysOpen, c.staysOpen) << c.name;
        EXPECT_TRUE(texts.resetLabel.isEmpty()) << c.name;
        for (const QString &sentence : {texts.message, texts.hint})
            EXPECT_TRUE(sentence.endsWith(QLatin1Char('.'))) << c.name << ": " << sentence.toStdString();

        // Stands for pressing the default button. Its effect is judged by the settings, and the
        // outcome only by how it starts.
        trust.openSettingsPane();
        EXPECT_TRUE(c.done(settings)) << c.name << ": " << settings.writes.join(QLatin1Char(' ')).toStdString();
        // Nothing to tell where the button only closes the window.
        if (c.outcomeStart.isEmpty())
            EXPECT_TRUE(trust.actionOutcome().isEmpty()) << c.name;
        else
            EXPECT_TRUE(trust.actionOutcome().startsWith(c.outcomeStart))
                << c.name << ": " << trust.actionOutcome().toStdString();
    }
    // Put back before the temporary folder is deleted at the end of the test, so that later code
    // does not look in a folder that is gone.
    qputenv("XDG_DATA_HOME", savedHome);
    qputenv("XDG_DATA_DIRS", savedDirs);
}

} // namespace
