import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The permission window's content: why Varnelo needs the permission, where
// to grant it, and the three ways on. Return presses "Open System Settings".
Pane {
    id: root
    required property QtObject model

    padding: 0
    focus: true
    Keys.onReturnPressed: root.model.openSettings()
    Keys.onEnterPressed: root.model.openSettings()

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 20
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 20
        spacing: 12

        Label {
            textFormat: Text.PlainText
            text: root.model.heading
            font.bold: true
            font.pixelSize: 15
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.maximumWidth: 412
            text: root.model.message
            wrapMode: Text.WordWrap
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.maximumWidth: 412
            text: root.model.hint
            wrapMode: Text.WordWrap
            opacity: 0.7
            font.pixelSize: Qt.application.font.pixelSize > 0 ? Qt.application.font.pixelSize - 1 : 11
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            spacing: 10
            Button {
                text: root.model.quitLabel
                onClicked: root.model.quit()
            }
            Button {
                text: root.model.resetLabel
                onClicked: root.model.repair()
            }
            Button {
                text: root.model.openSettingsLabel
                highlighted: true
                onClicked: root.model.openSettings()
            }
        }
    }
}
