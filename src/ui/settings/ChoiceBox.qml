import QtQuick
import QtQuick.Controls.Fusion

// A pull-down list of choices whose names are shown as plain text. Model
// names and server addresses come from servers: a name with markup in it
// reads as the characters it is, and is never laid out as a page (which
// would fetch its images). Takes the same `model` and `textRole` as a
// ComboBox, with the model an array of strings or of objects.
ComboBox {
    id: box

    delegate: MenuItem {
        id: choice
        required property int index
        required property var modelData
        readonly property string label: box.textRole ? String(modelData[box.textRole]) : String(modelData)

        width: ListView.view ? ListView.view.width : implicitWidth
        text: label
        font.weight: box.currentIndex === index ? Font.DemiBold : Font.Normal
        highlighted: box.highlightedIndex === index
        hoverEnabled: box.hoverEnabled
        contentItem: Text {
            textFormat: Text.PlainText
            text: choice.label
            font: choice.font
            color: choice.highlighted ? choice.palette.highlightedText : choice.palette.text
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
    }
}
