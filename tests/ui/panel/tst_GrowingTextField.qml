import QtQuick
import QtTest
import QtQuick.Controls
import Varnelo.Ui
import Varnelo.Panel

TestCase {
    id: testCase
    name: "GrowingTextField"
    when: windowShown
    // Items under a test case are drawn only when it is visible.
    visible: true
    width: 400
    height: 300

    Component {
        id: fieldComponent
        Item {
            id: owner
            property string text: ""
            property int submits: 0
            property int cancels: 0
            property alias field: field
            width: 300
            height: 300
            GrowingTextField {
                id: field
                width: 300
                height: fieldHeight
                text: owner.text
                maxLines: 5
                onEdited: text => owner.text = text
                onSubmitted: owner.submits++
                onCancelled: owner.cancels++
            }
        }
    }

    function makeOwner(text) {
        const owner = createTemporaryObject(fieldComponent, testCase, { text: text })
        verify(owner)
        tryVerify(() => owner.field.editor.activeFocus, 2000, "the field takes the focus when it appears")
        return owner
    }

    function test_heights() {
        const owner = makeOwner("")
        const field = owner.field
        const line = field.lineHeight
        verify(line > 10)
        compare(field.fieldHeight, Math.ceil(line), "one line high when empty")
        verify(!field.scrolls)

        owner.text = "one\ntwo\nthree"
        tryCompare(field, "fieldHeight", Math.ceil(3 * line))
        verify(!field.scrolls)

        owner.text = "1\n2\n3\n4\n5\n6\n7\n8"
        tryCompare(field, "fieldHeight", Math.ceil(5 * line), 2000, "stops growing at five lines")
        verify(field.scrolls)
        const scroller = findChild(field, "scroller")
        verify(scroller.visible)
        compare(scroller.policy, ScrollBar.AlwaysOn)

        owner.text = ""
        tryCompare(field, "fieldHeight", Math.ceil(line))
        verify(!field.scrolls)
    }

    function test_keys_data() {
        return [
            { tag: "Return submits", key: Qt.Key_Return, modifiers: Qt.NoModifier, text: "idea", submits: 1 },
            { tag: "Enter submits", key: Qt.Key_Enter, modifiers: Qt.KeypadModifier, text: "idea", submits: 1 },
            { tag: "Shift+Return breaks the line", key: Qt.Key_Return, modifiers: Qt.ShiftModifier, text: "idea\n", submits: 0 },
            { tag: "Alt+Return breaks the line", key: Qt.Key_Return, modifiers: Qt.AltModifier, text: "idea\n", submits: 0 },
        ]
    }

    function test_keys(data) {
        const owner = makeOwner("idea")
        keyClick(data.key, data.modifiers)
        compare(owner.text, data.text)
        compare(owner.submits, data.submits)
        compare(owner.cancels, 0)
    }

    function test_escape_cancels() {
        const owner = makeOwner("idea")
        keyClick(Qt.Key_Escape)
        compare(owner.cancels, 1)
        compare(owner.text, "idea")
    }

    function test_owner_text_puts_the_cursor_at_the_end() {
        const owner = makeOwner("first")
        const editor = owner.field.editor
        editor.cursorPosition = 0
        owner.text = "a new text from the owner"
        compare(editor.text, "a new text from the owner")
        compare(editor.cursorPosition, owner.text.length)
        keyClick(Qt.Key_Exclam, Qt.ShiftModifier)
        compare(owner.text, "a new text from the owner!")
    }

    function test_focus_token_takes_the_focus() {
        const owner = makeOwner("text")
        const other = createTemporaryQmlObject("import QtQuick; TextInput { width: 50; height: 20 }", testCase)
        other.forceActiveFocus()
        verify(!owner.field.editor.activeFocus)
        owner.field.focusToken = owner.field.focusToken + 1
        tryVerify(() => owner.field.editor.activeFocus, 2000)
        compare(owner.field.editor.cursorPosition, 4)
    }

    function test_typing_keeps_straight_quotes_and_undo_works() {
        const owner = makeOwner("")
        for (const c of "\"Hi'")
            keyClick(c)
        compare(owner.text, "\"Hi'")
        keyClick(Qt.Key_Z, Qt.ControlModifier)
        verify(owner.text.length < 4, "undo takes typing back")
    }

    function test_placeholder_only_while_empty() {
        const owner = makeOwner("")
        owner.field.placeholder = "Type here"
        const placeholder = findChild(owner.field, "placeholder")
        verify(placeholder.visible)
        owner.text = " "
        verify(!placeholder.visible, "white space hides the placeholder")
    }
}
