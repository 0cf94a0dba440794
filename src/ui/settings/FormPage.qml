import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Varnelo.Ui

// A settings page: grouped sections on the window's background, scrolling
// when they are taller than the page.
ScrollView {
    id: page
    default property alias sections: column.data
    clip: true
    contentWidth: availableWidth
    background: Rectangle { color: Theme.windowBackground }

    Item {
        width: page.availableWidth
        implicitHeight: column.implicitHeight + 40
        ColumnLayout {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 18
        }
    }
}
