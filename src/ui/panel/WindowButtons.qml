import QtQuick
import Varnelo.Ui

// The panel's three window buttons, drawn in its content: close, and the
// minimise and zoom buttons that a panel of fixed size shows disabled.
// Their centres sit 18 points below the top, 12, 35 and 58 points from the left.
Item {
    id: buttons

    signal closeClicked()

    width: 80
    height: 36

    Repeater {
        model: [
            { x: 12, name: "close", colour: "#ff5f57", enabled: true },
            { x: 35, name: "minimise", colour: "#febc2e", enabled: false },
            { x: 58, name: "zoom", colour: "#28c840", enabled: false }
        ]
        delegate: Rectangle {
            id: button
            required property var modelData
            objectName: modelData.name + "Button"
            x: modelData.x
            y: 18 - height / 2
            width: 12
            height: 12
            radius: 6
            color: modelData.enabled ? modelData.colour : Theme.fade(Theme.primary, 0.14)
            border.width: 0.5
            border.color: modelData.enabled ? Qt.darker(modelData.colour, 1.25) : Theme.fade(Theme.primary, 0.1)

            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -0.5
                visible: button.modelData.enabled && hover.hovered
                text: "\u00D7"
                font.pixelSize: 11
                font.bold: true
                color: "#6e0a06"
            }
            HoverHandler {
                id: hover
                enabled: button.modelData.enabled
            }
            TapHandler {
                enabled: button.modelData.enabled
                onTapped: buttons.closeClicked()
            }
        }
    }
}
