import QtQuick
import Varnelo.Ui

// A small two-segment control: "Rewrite" and "Reply". Picking a segment
// reports it; the owner decides what the control shows.
Rectangle {
    id: picker

    property bool reply: false
    property string help
    signal picked(bool reply)

    implicitWidth: row.implicitWidth + 4
    implicitHeight: 22
    radius: 6
    color: Theme.fade(Theme.primary, 0.07)
    border.width: 0.5
    border.color: Theme.fade(Theme.primary, 0.14)
    opacity: enabled ? 1 : 0.45

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 0
        Repeater {
            model: [{ title: "Rewrite", reply: false }, { title: "Reply", reply: true }]
            delegate: PanelButton {
                id: segment
                required property var modelData
                objectName: modelData.reply ? "replySegment" : "rewriteSegment"
                readonly property bool current: picker.reply === modelData.reply
                text: modelData.title
                focusPolicy: Qt.NoFocus
                hoverEnabled: true
                implicitHeight: 18
                leftPadding: 9
                rightPadding: 9
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: segment.text
                    font.family: Theme.family
                    font.pixelSize: 11
                    font.weight: segment.current ? Font.DemiBold : Font.Normal
                    color: Theme.primary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 4.5
                    color: segment.current ? (Theme.dark ? Theme.fade("white", 0.22) : "white")
                                           : segment.hovered && picker.enabled ? Theme.fade(Theme.primary, 0.06) : "transparent"
                    border.width: segment.current && !Theme.dark ? 0.5 : 0
                    border.color: Theme.fade(Theme.primary, 0.12)
                }
                onClicked: picker.picked(modelData.reply)
            }
        }
    }

    HelpArea { help: picker.help }
}
