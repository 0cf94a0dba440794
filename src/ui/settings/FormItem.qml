import QtQuick
import QtQuick.Layouts

// A free row of a form (text, a stack of controls), padded like the others.
Item {
    id: item
    default property alias content: column.data
    property int verticalPadding: 8
    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 2 * verticalPadding

    FormSeparator {}

    ColumnLayout {
        id: column
        x: 12
        y: item.verticalPadding
        width: item.width - 24
        spacing: 6
    }
}
