import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The permission window's content: why Varnelo needs the permission, where
// to grant it, the ways on, and what came of the last one. Return presses "Open System Settings".
Pane {
    id: root
    required property QtObject model

    topPadding: 20
    leftPadding: 24
    rightPadding: 24
    bottomPadding: 20
    focus: true
    Keys.onReturnPressed: root.model.openSettings()
    Keys.onEnterPressed: root.model.openSettings()

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Label {
            objectName: "heading"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.maximumWidth: 412
            wrapMode: Text.WordWrap
            text: root.model.heading
            font.bold: true
            font.pixelSize: 15
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.maximumWidth: 412
            objectName: "message"
            text: root.model.message
            wrapMode: Text.WordWrap
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.maximumWidth: 412
            objectName: "hint"
            text: root.model.hint
            wrapMode: Text.WordWrap
            opacity: 0.7
            font.pixelSize: Qt.application.font.pixelSize > 0 ? Qt.application.font.pixelSize - 1 : 11
        }
        Label {
            objectName: "outcome"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.maximumWidth: 412
            visible: text !== ""
            text: root.model.outcome
            wrapMode: Text.WordWrap
            font.bold: true
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            spacing: 10
            Button {
                text: root.model.quitLabel
                onClicked: root.model.quit()
            }
            Button {
                objectName: "resetButton"
                visible: text !== ""
                text: root.model.resetLabel
                onClicked: root.model.repair()
            }
            Button {
                objectName: "alternativeButton"
                visible: text !== ""
                text: root.model.alternativeLabel
                onClicked: root.model.takeAlternative()
            }
            Button {
                objectName: "defaultButton"
                text: root.model.openSettingsLabel
                highlighted: true
                onClicked: root.model.openSettings()
            }
        }
    }
}
