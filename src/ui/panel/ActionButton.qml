import QtQuick
import Varnelo.Ui

// The panel's push button: bordered, or filled with the accent colour when
// `prominent`. It is sized by its text and padding.
PanelButton {
    id: button

    property bool prominent: false

    font.family: Theme.family
    font.pixelSize: 13
    leftPadding: 12
    rightPadding: 12
    topPadding: 4
    bottomPadding: 4

    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font: button.font
        color: button.prominent ? "white" : Theme.primary
        opacity: button.enabled ? 1 : 0.4
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitHeight: 26
        radius: 6
        color: button.prominent
               ? (button.enabled ? (button.down ? Qt.darker(Theme.accent, 1.15) : Theme.accent) : Theme.fade(Theme.accent, 0.35))
               : Theme.fade(Theme.primary, button.down ? 0.16 : button.hovered && button.enabled ? 0.11 : 0.07)
        border.width: button.prominent ? 0 : 0.5
        border.color: Theme.fade(Theme.primary, 0.16)
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            visible: button.visualFocus
            color: "transparent"
            border.width: 2
            border.color: Theme.fade(Theme.accent, 0.6)
        }
    }
}
