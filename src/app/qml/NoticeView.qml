import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A plain window page: a heading and a few paragraphs.
Pane {
    id: root
    required property string heading
    required property var paragraphs

    padding: 24

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Label {
            text: root.heading
            font.bold: true
            font.pixelSize: 17
        }
        Repeater {
            model: root.paragraphs
            Label {
                required property string modelData
                Layout.fillWidth: true
                text: modelData
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
            }
        }
        Item { Layout.fillHeight: true }
    }
}
