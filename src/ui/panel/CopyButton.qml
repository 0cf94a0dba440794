import QtQuick
import Varnelo.Ui

// A borderless copy button that never takes the focus; it shows a green
// check mark while `copied` is true.
PanelButton {
    id: button

    property bool copied: false
    property string help

    implicitWidth: 22
    implicitHeight: 22
    focusPolicy: Qt.NoFocus
    hoverEnabled: true

    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            size: 13
            symbol: button.copied ? "checkmark" : "copy"
            color: button.copied ? Theme.green : Theme.secondary
            opacity: button.enabled ? 1 : 0.45
        }
    }
    background: Rectangle {
        radius: 5
        color: button.pressed ? Theme.fade(Theme.primary, 0.14)
                              : button.hovered && button.enabled ? Theme.fade(Theme.primary, 0.07) : "transparent"
    }

    HelpArea { help: button.help }
}
