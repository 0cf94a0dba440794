import QtQuick
import QtQuick.Templates as T
import Varnelo.Ui

// A plain-text input that is one line high when empty, grows line by line
// up to `maxLines` lines of its font and then scrolls with a visible
// scroller. Return submits; Shift+Return and Alt+Return insert a line break;
// Escape cancels. It takes the keyboard focus whenever `focusToken` changes.
// The owner holds the text: the field reports each edit with `edited` and
// shows whatever `text` the owner gives it, with the cursor at the end when
// the owner changed it.
Item {
    id: field

    property string text
    property font font: Qt.font({ family: Theme.family, pixelSize: 14 })
    property int maxLines: 5
    property int focusToken: 0
    property alias placeholder: placeholderLabel.text

    signal edited(string text)
    signal submitted()
    signal cancelled()

    // The height the owner should give the field.
    readonly property real fieldHeight: Math.ceil(Math.min(naturalHeight, capHeight))
    // One line as the editor lays it out.
    readonly property real lineHeight: probe.contentHeight
    // An empty field is as high as its placeholder, which may wrap.
    readonly property real naturalHeight: Math.max(editor.contentHeight, lineHeight,
                                                   placeholderLabel.visible ? placeholderLabel.implicitHeight : 0)
    readonly property real capHeight: maxLines * lineHeight
    readonly property bool scrolls: naturalHeight > capHeight + 1
    readonly property alias editor: editor

    implicitHeight: fieldHeight

    TextEdit {
        id: probe
        visible: false
        text: "X"
        font: field.font
        textFormat: TextEdit.PlainText
    }

    Text {
        textFormat: Text.PlainText
        id: placeholderLabel
        objectName: "placeholder"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        visible: field.text === ""
        font: field.font
        color: Theme.tertiary
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }

    Flickable {
        id: flickable
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: field.scrolls

        // A thin rounded handle, drawn while the text is taller than the field.
        T.ScrollBar.vertical: T.ScrollBar {
            id: scroller
            objectName: "scroller"
            policy: field.scrolls ? T.ScrollBar.AlwaysOn : T.ScrollBar.AlwaysOff
            visible: policy !== T.ScrollBar.AlwaysOff
            implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                    implicitContentWidth + leftPadding + rightPadding)
            implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                     implicitContentHeight + topPadding + bottomPadding)
            padding: 2
            minimumSize: width / height
            contentItem: Rectangle {
                implicitWidth: scroller.interactive ? 6 : 2
                implicitHeight: scroller.interactive ? 6 : 2
                radius: width / 2
                color: scroller.pressed ? scroller.palette.dark : scroller.palette.mid
                opacity: 0.75
            }
        }

        T.TextArea.flickable: T.TextArea {
            id: editor
            objectName: "editor"
            implicitWidth: Math.max(contentWidth + leftPadding + rightPadding,
                                    implicitBackgroundWidth + leftInset + rightInset)
            implicitHeight: Math.max(contentHeight + topPadding + bottomPadding,
                                     implicitBackgroundHeight + topInset + bottomInset)
            font: field.font
            color: Theme.primary
            selectionColor: Theme.accent
            selectedTextColor: Theme.onAccent
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            selectByMouse: true
            padding: 0
            leftPadding: 4
            rightPadding: field.scrolls ? 10 : 0
            background: null

            Keys.onPressed: event => {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    event.accepted = true
                    if (event.modifiers & (Qt.ShiftModifier | Qt.AltModifier)) {
                        if (editor.selectedText !== "")
                            editor.remove(editor.selectionStart, editor.selectionEnd)
                        editor.insert(editor.cursorPosition, "\n")
                    } else if (!(event.modifiers & Qt.ControlModifier)) {
                        field.submitted()
                    }
                } else if (event.key === Qt.Key_Escape) {
                    event.accepted = true
                    field.cancelled()
                } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                    // Tab moves on to the panel's controls instead of typing a tab.
                    const forward = event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier)
                    const next = editor.nextItemInFocusChain(forward)
                    if (next && next !== editor) {
                        next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                        event.accepted = true
                    }
                }
            }
            onTextChanged: {
                if (text !== field.text)
                    field.edited(text)
            }
        }
    }

    function showOwnerText() {
        if (editor.text !== field.text) {
            editor.text = field.text
            editor.cursorPosition = editor.length
        }
    }

    function takeFocus() {
        // A hidden window keeps no focused field: its cursor would blink,
        // and wake the program, all day long.
        if (!field.Window.window || !field.Window.window.visible)
            return
        editor.forceActiveFocus()
        editor.cursorPosition = editor.length
    }

    Connections {
        target: field.Window.window
        function onVisibleChanged() {
            if (field.Window.window.visible)
                Qt.callLater(field.takeFocus)
            else
                editor.focus = false
        }
    }

    onTextChanged: showOwnerText()
    onFocusTokenChanged: Qt.callLater(takeFocus)
    Component.onCompleted: {
        showOwnerText()
        Qt.callLater(takeFocus)
    }
}
