/*
 * Checks the edits KWinConfigText makes to the text of a grouped key=value file. The first test
 * adds an entry with withEntry, reads it back with entry and takes it out with withoutEntry, each
 * step working on the bytes the one before returned. The second reads and removes in one text
 * where two groups hold the same key.
 */
#include "KWinConfigText.h"

#include <gtest/gtest.h>

namespace {

const QString group = QStringLiteral("ModifierOnlyShortcuts");
const QString key = QStringLiteral("Control");
const QString value = QStringLiteral("org.varnelo.Varnelo,/Taps,org.varnelo.Taps,tap");

// Varnelo's entry goes in, then out again: the file is what it was, byte for
// byte, whatever shape the user's file had.
TEST(KWinConfigText, AnEntryAddedAndRemovedLeavesTheFileAsItWas)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        QByteArray withEntry;
    };
    // An existing group gets the entry directly under its header, ahead of Meta. A new group goes
    // to the end after one blank line, and a missing line break is supplied first.
    const Case cases[] = {
        {"no file", "", "[ModifierOnlyShortcuts]\nControl=" + value.toUtf8() + "\n"},
        {"other groups", "[Windows]\nFocusPolicy=ClickToFocus\n",
         "[Windows]\nFocusPolicy=ClickToFocus\n\n[ModifierOnlyShortcuts]\nControl=" + value.toUtf8() + "\n"},
        {"no line break at the end", "[Windows]\nFocusPolicy=ClickToFocus",
         "[Windows]\nFocusPolicy=ClickToFocus\n\n[ModifierOnlyShortcuts]\nControl=" + value.toUtf8() + "\n"},
        {"the group with other keys", "[ModifierOnlyShortcuts]\nMeta=\n\n[Windows]\nA=1\n",
         "[ModifierOnlyShortcuts]\nControl=" + value.toUtf8() + "\nMeta=\n\n[Windows]\nA=1\n"},
        {"the group last, without a line break", "[A]\nB=1\n\n[ModifierOnlyShortcuts]",
         "[A]\nB=1\n\n[ModifierOnlyShortcuts]\nControl=" + value.toUtf8() + "\n"},
        {"a similar group name", "[ModifierOnlyShortcuts][Sub]\nControl=x\n",
         "[ModifierOnlyShortcuts][Sub]\nControl=x\n\n[ModifierOnlyShortcuts]\nControl=" + value.toUtf8() + "\n"},
    };
    for (const Case &c : cases) {
        // True when the header stands on its own line or ends the file.
        // "[ModifierOnlyShortcuts][Sub]" matches neither, so there the header came with the entry
        // and, through the negated last argument below, must leave with it.
        const bool groupWasThere = c.file.contains("[ModifierOnlyShortcuts]\n") || c.file.endsWith("[ModifierOnlyShortcuts]");
        EXPECT_EQ(KWinConfigText::entry(c.file, group, key), std::nullopt) << c.name;
        const QByteArray added = KWinConfigText::withEntry(c.file, group, key, value);
        EXPECT_EQ(added.toStdString(), c.withEntry.toStdString()) << c.name;
        EXPECT_EQ(KWinConfigText::entry(added, group, key), value) << c.name;
        const QByteArray removed = KWinConfigText::withoutEntry(added, group, key, value, !groupWasThere);
        // A missing line break at the end is the one thing that comes back
        // only through the copy of the file Varnelo keeps.
        const QByteArray expected = c.file.isEmpty() || c.file.endsWith('\n') ? c.file : c.file + '\n';
        EXPECT_EQ(removed.toStdString(), expected.toStdString()) << c.name;
    }
}

TEST(KWinConfigText, ReadsAndRemovesOnlyTheEntryInItsGroup)
{
    // The indent, the [$e] suffix and the blanks around the value must not hide the entry from a
    // lookup of plain Control.
    const QByteArray file = "[Other]\nControl=elsewhere\n\n[ModifierOnlyShortcuts]\n  Control[$e] = mine \nShift=x\n";
    EXPECT_EQ(KWinConfigText::entry(file, group, key), QStringLiteral("mine"));
    EXPECT_EQ(KWinConfigText::entry(file, QStringLiteral("Other"), key), QStringLiteral("elsewhere"));
    EXPECT_EQ(KWinConfigText::entry(file, group, QStringLiteral("Meta")), std::nullopt);
    // Another value is the user's: it stays.
    EXPECT_EQ(KWinConfigText::withoutEntry(file, group, key, value, true), file);
    // The header stays although the last argument is true, because Shift is still in the group.
    EXPECT_EQ(KWinConfigText::withoutEntry(file, group, key, QStringLiteral("mine"), true),
              QByteArray("[Other]\nControl=elsewhere\n\n[ModifierOnlyShortcuts]\nShift=x\n"));
}

} // namespace
