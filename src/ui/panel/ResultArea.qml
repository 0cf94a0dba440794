import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Varnelo.Ui
import Varnelo.Panel

// What the panel shows below the controls, by phase: hints or the reply
// button before a request, the editable result while and after it runs, the
// failure with "Buy a plan" when one is offered.
Item {
    id: area

    required property ChatViewPresenter presenter
    readonly property var model: presenter.model

    // Idle, Rewrite mode: the keys and what happens to the text.
    Column {
        objectName: "idleHints"
        visible: area.presenter.idle && !area.presenter.reply
        anchors.fill: parent
        anchors.topMargin: 4
        spacing: 6
        Text {
            textFormat: Text.PlainText
            objectName: "keysLine"
            width: parent.width
            text: area.presenter.keysLine
            font.family: Theme.family
            font.pixelSize: 12
            color: Theme.secondary
            wrapMode: Text.Wrap
        }
        Text {
            textFormat: Text.PlainText
            objectName: "hintLine"
            width: parent.width
            text: area.presenter.hintLine
            font.family: Theme.family
            font.pixelSize: 12
            color: Theme.secondary
            wrapMode: Text.Wrap
        }
    }

    // Idle, Reply mode: suggest or write the reply.
    ColumnLayout {
        visible: area.presenter.idle && area.presenter.reply
        anchors.centerIn: parent
        width: parent.width
        spacing: 10

        ActionButton {
            id: replyButton
            objectName: "replyButton"
            Layout.fillWidth: true
            prominent: true
            focusPolicy: Qt.NoFocus
            topPadding: 8
            bottomPadding: 8
            text: area.presenter.replyButtonTitle
            font.weight: Font.DemiBold
            contentItem: Item {
                implicitHeight: replyLabel.implicitHeight
                Row {
                    id: replyLabel
                    anchors.centerIn: parent
                    spacing: 7
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "reply-fill"
                        size: 14
                        color: "white"
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: replyButton.text
                        font: replyButton.font
                        color: "white"
                    }
                }
            }
            onClicked: area.model.generate()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "replyCaption"
            Layout.fillWidth: true
            text: area.presenter.replyCaption
            font.family: Theme.family
            font.pixelSize: 11
            color: Theme.secondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }

    // Generating and done: the result, editable before it is used.
    Item {
        objectName: "resultPane"
        visible: area.presenter.showsResult
        anchors.fill: parent

        Card { anchors.fill: parent }

        ScrollView {
            id: resultScroll
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 32
            anchors.topMargin: 6
            anchors.bottomMargin: 6
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            // While a request runs the view keeps its end in sight, until the
            // user scrolls away from it; scrolling back to the end follows again.
            // The editor keeps its cursor in sight whenever its text changes,
            // so a cursor the user has not placed goes along: to the end while
            // following, else to the second line shown.
            readonly property Flickable flickable: contentItem
            property bool following: true
            property bool scrolling: false

            function atEnd() {
                return flickable.contentY >= flickable.contentHeight - flickable.height - 1
            }
            function toEnd() {
                if (!following || flickable.moving || !area.presenter.generating)
                    return
                scrolling = true
                flickable.contentY = Math.max(0, flickable.contentHeight - flickable.height)
                scrolling = false
            }
            function placeCursor() {
                if (resultEditor.activeFocus)
                    return
                scrolling = true
                resultEditor.cursorPosition = following ? resultEditor.length
                                                        : resultEditor.positionAt(0, Math.max(0, flickable.contentY) + resultEditor.topPadding
                                                                          + resultEditor.font.pixelSize * 2)
                scrolling = false
            }
            onFollowingChanged: placeCursor()

            Connections {
                target: resultScroll.flickable
                // Dragging, flicking and the wheel move the view: it follows
                // again if they leave it at the end.
                function onMovingChanged() {
                    resultScroll.following = !resultScroll.flickable.moving && resultScroll.atEnd()
                }
                function onContentYChanged() {
                    if (resultScroll.scrolling)
                        return
                    if (!resultScroll.flickable.moving)
                        resultScroll.following = resultScroll.atEnd()
                    if (!resultScroll.following)
                        resultScroll.placeCursor()
                }
                function onContentHeightChanged() { resultScroll.toEnd() }
                function onHeightChanged() { resultScroll.toEnd() }
            }
            TextArea {
                id: resultEditor
                objectName: "resultEditor"
                // The model's result. A revealed piece is added at the end of
                // the document, as typing would add it; a result set any other
                // way (a new request, the cleaned text at the end) replaces
                // the whole text.
                //
                // While the user is not in the editor, a piece is added
                // without the editor redrawing all it shows already (see
                // StreamAppender): its `text` then waits (unsettled) until the
                // request ends, the user comes in or the text is set anew.
                property bool appending: false
                property bool appended: false
                property bool unsettled: false
                // Brings `text` up to date after quiet appends; the model
                // has the text already.
                function settle() {
                    if (!unsettled)
                        return
                    unsettled = false
                    appending = true
                    StreamAppender.settle(resultEditor)
                    appending = false
                }
                Component.onCompleted: text = area.model.result
                onActiveFocusChanged: {
                    if (activeFocus)
                        settle()
                }
                Connections {
                    target: area.model
                    function onResultAppended(piece) {
                        // In a ScrollView the editor's height is set to its
                        // text's height as the text grows, and a TextEdit
                        // whose set height changes draws its whole text
                        // again. Once the text is taller than the view the
                        // height is left to follow the text instead: the
                        // same height, not set.
                        const flickable = resultScroll.flickable
                        if (flickable.contentHeight > flickable.height
                                && resultEditor.height === resultEditor.implicitHeight)
                            resultEditor.height = undefined
                        resultEditor.appending = true
                        if (resultEditor.activeFocus)
                            resultEditor.insert(resultEditor.length, piece)
                        else if (StreamAppender.append(resultEditor, piece))
                            resultEditor.unsettled = true
                        resultEditor.appending = false
                        // The document keeps line breaks and no-break spaces
                        // its own way; the result then takes its text, as
                        // when the whole text is set.
                        if (/[\r\u00a0\u2028\u2029\ufdd0\ufdd1]/.test(piece)) {
                            resultEditor.settle()
                            area.model.result = resultEditor.text
                        }
                        resultEditor.appended = true
                    }
                    function onResultChanged() {
                        if (resultEditor.appended) {
                            resultEditor.appended = false
                            return
                        }
                        resultEditor.settle()
                        resultEditor.text = area.model.result
                        // A new request starts from an empty result, and follows.
                        if (resultEditor.length === 0)
                            resultScroll.following = true
                    }
                    function onPhaseChanged() { resultEditor.settle() }
                }
                onTextChanged: {
                    if (!appending && text !== area.model.result)
                        area.model.result = text
                }
                font.family: Theme.family
                font.pixelSize: 13
                color: Theme.primary
                selectionColor: Theme.accent
                selectedTextColor: Theme.onAccent
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                selectByMouse: true
                background: null
                leftPadding: 4
                rightPadding: 0
                topPadding: 4
                bottomPadding: 4
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "waitingNote"
            visible: area.model.waitingLong
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.right: copyOutput.left
            anchors.margins: 12
            text: "The server is busy or loading the model. Please wait\u2026"
            font.family: Theme.family
            font.pixelSize: 12
            color: Theme.secondary
            wrapMode: Text.Wrap
        }
        CopyButton {
            id: copyOutput
            objectName: "copyOutput"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 6
            help: "Copy output"
            enabled: area.presenter.copyOutputEnabled
            copied: area.presenter.outputCopied
            onClicked: area.presenter.copyOutput()
        }
    }

    // Failed: the reason, and the way to a plan when there is one.
    Column {
        objectName: "failurePane"
        visible: area.presenter.failed
        anchors.fill: parent
        spacing: 8

        TextEdit {
            objectName: "failureText"
            width: parent.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: area.model.failureText
            font.family: Theme.family
            font.pixelSize: 12
            color: Theme.red
            selectionColor: Theme.accent
            selectedTextColor: Theme.onAccent
        }
        ActionButton {
            objectName: "buyButton"
            visible: area.model.buyURL.toString() !== ""
            text: "Buy a plan"
            font.pixelSize: 11
            focusPolicy: Qt.NoFocus
            leftPadding: 9
            rightPadding: 9
            topPadding: 2
            bottomPadding: 2
            onClicked: area.presenter.openBuyURL()
        }
    }
}
