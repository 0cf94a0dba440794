/*
 * Holds moduleFor() to a table of session facts and the input module expected for them. The first
 * row is a baseline in which IBus is picked, and the other rows change one fact of it, so a
 * failing row points straight at the fact that decided it. The facts are filled in by hand.
 */
#include "InputMethodChoice.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    InputMethodChoice::Facts facts;
    QByteArray module;
};

// The one set of facts the rows start from; a change here shifts the meaning of the whole table.
InputMethodChoice::Facts gnomeWithIBus()
{
    InputMethodChoice::Facts facts;
    facts.currentDesktop = "GNOME";
    facts.ibusRunning = true;
    facts.ibusContextInstalled = true;
    return facts;
}

// Hands the change a fresh baseline by reference, so no row sees another's edit.
template<typename Change>
InputMethodChoice::Facts changed(Change change)
{
    InputMethodChoice::Facts facts = gnomeWithIBus();
    change(facts);
    return facts;
}

} // namespace

// GNOME's own sessions name no input module for Qt; Varnelo then uses IBus
// as GNOME's applications do, and leaves every other case to Qt.
TEST(InputMethodChoice, ChoosesIBusOnlyWhereGnomeRunsItAndNobodyChose)
{
    using Facts = InputMethodChoice::Facts;
    const Case cases[] = {
        {"GNOME with IBus running", gnomeWithIBus(), "ibus"},
        {"Ubuntu's GNOME session", changed([](Facts &f) { f.currentDesktop = "ubuntu:GNOME"; }), "ibus"},
        {"GNOME Classic", changed([](Facts &f) { f.currentDesktop = "GNOME-Classic:GNOME"; }), "ibus"},
        {"the user chose fcitx", changed([](Facts &f) { f.chosenModule = "fcitx"; }), ""},
        {"the user chose ibus", changed([](Facts &f) { f.chosenModule = "ibus"; }), ""},
        {"the user chose a list", changed([](Facts &f) { f.chosenModules = "wayland;ibus"; }), ""},
        {"IBus not running", changed([](Facts &f) { f.ibusRunning = false; }), ""},
        {"Qt without its IBus context", changed([](Facts &f) { f.ibusContextInstalled = false; }), ""},
        {"KDE Plasma", changed([](Facts &f) { f.currentDesktop = "KDE"; }), ""},
        {"sway", changed([](Facts &f) { f.currentDesktop = "sway"; }), ""},
        {"no desktop named", changed([](Facts &f) { f.currentDesktop.clear(); }), ""},
    };
    // EXPECT_EQ keeps the loop going after a mismatch, so one run names all failing rows.
    for (const Case &c : cases)
        EXPECT_EQ(InputMethodChoice::moduleFor(c.facts), c.module) << c.name;
}
