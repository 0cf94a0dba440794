import QtQuick
import QtQuick.Controls.Fusion
import Varnelo.Ui

// A button drawn as a link: accent-coloured text only.
AbstractButton {
    id: link
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    focusPolicy: Qt.TabFocus
    contentItem: Label {
        textFormat: Text.PlainText
        id: label
        text: link.text
        color: link.enabled ? Theme.accent : Theme.secondary
        font.pixelSize: 12
        font.underline: link.hovered
    }
    background: null
}
