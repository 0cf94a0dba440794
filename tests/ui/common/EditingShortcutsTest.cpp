/*
 * Checks which editing command a key event stands for. Each row of the table becomes one test that
 * builds a QKeyEvent and compares the command. Together the rows fix the rule: a press with
 * Control and V, C, X, A or Z gives a command, Shift is accepted only with Z, where it turns undo
 * into redo, and other combinations give none.
 */
#include "EditingShortcuts.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct Case
{
    const char *name;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    EditingCommand command;
};

class EditingShortcutsTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(EditingShortcutsTest, MapsTheKey)
{
    const Case &c = GetParam();
    // Built directly, with no window or focus involved: the mapping depends on the event alone.
    const QKeyEvent event(c.type, c.key, c.modifiers);
    EXPECT_EQ(editingCommandFor(event), c.command);
}

constexpr auto ctrl = Qt::ControlModifier;
constexpr auto shift = Qt::ShiftModifier;
constexpr auto alt = Qt::AltModifier;
// Qt calls the Super key Meta.
constexpr auto super = Qt::MetaModifier;
// A flag Qt sets beside the real modifiers. The mapping has to leave it out: comparing the
// modifiers with Control alone would miss Control plus this flag.
constexpr auto keypad = Qt::KeypadModifier;

// A new shortcut needs a row for the key itself and rows for the modifiers that must not trigger
// it.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditingShortcutsTest,
    ::testing::Values(
        Case{"Paste", QEvent::KeyPress, Qt::Key_V, ctrl, EditingCommand::paste},
        Case{"Copy", QEvent::KeyPress, Qt::Key_C, ctrl, EditingCommand::copy},
        Case{"Cut", QEvent::KeyPress, Qt::Key_X, ctrl, EditingCommand::cut},
        Case{"SelectAll", QEvent::KeyPress, Qt::Key_A, ctrl, EditingCommand::selectAll},
        Case{"Undo", QEvent::KeyPress, Qt::Key_Z, ctrl, EditingCommand::undo},
        Case{"Redo", QEvent::KeyPress, Qt::Key_Z, ctrl | shift, EditingCommand::redo},
        // Keys the keypad flag marks are still the same letters.
        Case{"PasteWithKeypadFlag", QEvent::KeyPress, Qt::Key_V, ctrl | keypad, EditingCommand::paste},
        // Shift turns every shortcut but Z into none.
        Case{"ShiftPaste", QEvent::KeyPress, Qt::Key_V, ctrl | shift, EditingCommand::none},
        Case{"ShiftSelectAll", QEvent::KeyPress, Qt::Key_A, ctrl | shift, EditingCommand::none},
        // Alt or Super with Control: not an editing shortcut.
        Case{"ControlAltC", QEvent::KeyPress, Qt::Key_C, ctrl | alt, EditingCommand::none},
        Case{"ControlSuperV", QEvent::KeyPress, Qt::Key_V, ctrl | super, EditingCommand::none},
        Case{"ControlAltZ", QEvent::KeyPress, Qt::Key_Z, ctrl | alt, EditingCommand::none},
        // Without Control.
        Case{"PlainV", QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, EditingCommand::none},
        Case{"AltV", QEvent::KeyPress, Qt::Key_V, alt, EditingCommand::none},
        Case{"ShiftZ", QEvent::KeyPress, Qt::Key_Z, shift, EditingCommand::none},
        // Other keys with Control.
        Case{"ControlB", QEvent::KeyPress, Qt::Key_B, ctrl, EditingCommand::none},
        Case{"ControlReturn", QEvent::KeyPress, Qt::Key_Return, ctrl, EditingCommand::none},
        // Only presses count.
        Case{"ReleaseOfPaste", QEvent::KeyRelease, Qt::Key_V, ctrl, EditingCommand::none}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
