import QtQuick
import Varnelo.Ui

// One tone as a capsule: filled with the accent colour when selected.
PanelButton {
    id: chip

    property bool selected: false
    property string help

    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    leftPadding: 11
    rightPadding: 11
    topPadding: 4
    bottomPadding: 4
    opacity: enabled ? 1 : 0.45

    contentItem: Text {
        textFormat: Text.PlainText
        text: chip.text
        font.family: Theme.family
        font.pixelSize: 11
        font.weight: chip.selected ? Font.DemiBold : Font.Normal
        color: chip.selected ? "white" : Theme.primary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: height / 2
        color: chip.selected ? Theme.accent
                             : Theme.fade(Theme.primary, chip.pressed ? 0.14 : chip.hovered && chip.enabled ? 0.1 : 0.07)
        border.width: 0.5
        border.color: chip.selected ? "transparent" : Theme.fade(Theme.primary, 0.12)
    }

    HelpArea { help: chip.help }
}
