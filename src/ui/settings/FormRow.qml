import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Varnelo.Ui

// A row of a form: a label (with an optional detail line under it) on the
// left and its control on the right.
Item {
    id: row
    property string label
    property string detail
    property color labelColor: Theme.primary
    property alias labelItem: labelText
    default property alias content: trailing.data
    Layout.fillWidth: true
    implicitHeight: Math.max(texts.implicitHeight, trailing.implicitHeight) + 16

    FormSeparator {}

    ColumnLayout {
        id: texts
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, row.width - 36 - trailing.width)
        spacing: 2
        Label {
            textFormat: Text.PlainText
            id: labelText
            text: row.label
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            color: row.labelColor
            font.pixelSize: Theme.bodySize
        }
        Label {
            textFormat: Text.PlainText
            visible: row.detail !== ""
            text: row.detail
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.secondary
            font.pixelSize: Theme.captionSize
        }
    }
    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
}
