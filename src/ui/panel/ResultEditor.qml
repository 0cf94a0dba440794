import QtQuick
import QtQuick.Controls.Fusion
import Varnelo.Ui
import Varnelo.Panel

// The result, editable before it is used, in a view that scrolls. It is made
// when the panel first shows a result.
ScrollView {
    id: resultScroll

    required property ChatViewPresenter presenter
    readonly property var model: presenter.model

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
        if (!following || flickable.moving || !resultScroll.presenter.generating)
            return
        const held = scrolling
        scrolling = true
        flickable.contentY = Math.max(0, flickable.contentHeight - flickable.height)
        scrolling = held
    }
    function placeCursor() {
        if (resultEditor.activeFocus)
            return
        const held = scrolling
        scrolling = true
        resultEditor.cursorPosition = following ? resultEditor.length
                                                : resultEditor.positionAt(0, Math.max(0, flickable.contentY) + resultEditor.topPadding
                                                                  + resultEditor.font.pixelSize * 2)
        scrolling = held
    }
    onFollowingChanged: placeCursor()
    // Sets the whole text anew (the cleaned text at the end, a new
    // request). The editor takes its cursor to the start and would bring
    // the view up to it; while the user is not in the editor the view
    // stays where it was instead, or at the end while it follows.
    function setText(text) {
        if (resultEditor.activeFocus) {
            resultEditor.text = text
            return
        }
        const top = following ? Infinity : flickable.contentY
        scrolling = true
        resultEditor.text = text
        flickable.contentY = Math.min(top, Math.max(0, flickable.contentHeight - flickable.height))
        scrolling = false
        placeCursor()
    }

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
        Component.onCompleted: text = resultScroll.model.result
        onActiveFocusChanged: {
            if (activeFocus)
                settle()
        }
        Connections {
            target: resultScroll.model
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
                    resultScroll.model.result = resultEditor.text
                }
                resultEditor.appended = true
            }
            function onResultChanged() {
                if (resultEditor.appended) {
                    resultEditor.appended = false
                    return
                }
                resultEditor.settle()
                if (resultEditor.text !== resultScroll.model.result)
                    resultScroll.setText(resultScroll.model.result)
                // A new request starts from an empty result, and follows.
                if (resultEditor.length === 0)
                    resultScroll.following = true
            }
            function onPhaseChanged() { resultEditor.settle() }
        }
        onTextChanged: {
            if (!appending && text !== resultScroll.model.result)
                resultScroll.model.result = text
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
