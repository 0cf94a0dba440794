import QtQuick
import QtQuick.Layouts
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

        OnDemand {
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 32
            anchors.topMargin: 6
            anchors.bottomMargin: 6
            needed: area.presenter.showsResult
            part: "ResultEditor.qml"
            properties: ({ presenter: area.presenter })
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
