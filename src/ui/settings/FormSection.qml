import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Varnelo.Ui

// One group of rows on a rounded panel, with an optional header above it and
// an optional footer below it.
ColumnLayout {
    id: section
    property string header
    property string footer
    property color footerColor: Theme.secondary
    default property alias rows: box.data
    Layout.fillWidth: true
    spacing: 6

    Label {
        textFormat: Text.PlainText
        visible: section.header !== ""
        text: section.header
        leftPadding: 10
        color: Theme.secondary
        font.pixelSize: Theme.headerSize
        font.weight: Font.DemiBold
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: box.implicitHeight
        radius: 8
        color: Theme.sectionBackground
        border.color: Theme.sectionBorder
        ColumnLayout {
            id: box
            width: parent.width
            spacing: 0
        }
    }
    Label {
        textFormat: Text.PlainText
        visible: section.footer !== ""
        text: section.footer
        Layout.fillWidth: true
        leftPadding: 10
        rightPadding: 10
        wrapMode: Text.Wrap
        color: section.footerColor
        font.pixelSize: Theme.captionSize
    }
}
