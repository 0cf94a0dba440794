import QtQuick
import QtTest
import QtQuick.Controls
import Varnelo.Panel

// StreamAppender against the TextArea of this Qt: pieces are added quietly
// once the text's direction is decided, the editor takes its new size, and
// settle brings the text and its signal up to date.
TestCase {
    id: testCase
    name: "StreamAppender"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: editorComponent
        TextArea {
            property int textChanges: 0
            width: 300
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            onTextChanged: textChanges++
        }
    }

    function test_appends_quietly_once_the_direction_is_decided() {
        const editor = createTemporaryObject(editorComponent, testCase)
        verify(editor)

        verify(!StreamAppender.append(editor, "12 "), "no letter decides the direction yet")
        compare(editor.textChanges, 1)
        verify(!StreamAppender.append(editor, "Dear team,"))
        compare(editor.textChanges, 2)
        compare(editor.text, "12 Dear team,")

        const height = editor.contentHeight
        verify(StreamAppender.append(editor, "\nthe order"), "appended quietly")
        verify(StreamAppender.append(editor, " ships today."))
        compare(editor.textChanges, 2)
        verify(editor.contentHeight > height, "the new line is measured: " + editor.contentHeight)
        compare(editor.length, "12 Dear team,\nthe order ships today.".length)

        StreamAppender.settle(editor)
        compare(editor.textChanges, 3)
        compare(editor.text, "12 Dear team,\nthe order ships today.")
    }
}
