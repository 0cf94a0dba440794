import QtQuick
import QtQuick.Controls.Fusion
import Varnelo.Ui

// A small capsule with a word in it, tinted in `tint`.
Rectangle {
    id: badge
    property alias text: label.text
    property color tint: Theme.accent
    property int horizontalPadding: 7
    property int verticalPadding: 2
    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: label.implicitHeight + 2 * verticalPadding
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.15)
    Label {
        textFormat: Text.PlainText
        id: label
        anchors.centerIn: parent
        color: badge.tint
        font.pixelSize: 10
        font.weight: Font.DemiBold
    }
}
