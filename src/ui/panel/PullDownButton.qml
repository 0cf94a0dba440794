import QtQuick
import QtQuick.Controls.Fusion
import Varnelo.Ui

// A borderless pull-down menu button: a small label (with an optional
// leading symbol) that opens a list of `entries` ({id, label, selected})
// below or above itself and reports the chosen entry's id. It never takes
// the focus. The list is drawn in the window's own content, over everything
// else; a click outside it closes it.
AbstractButton {
    id: button

    property var entries: []
    property string symbol
    property string help
    property real menuWidth: 200
    readonly property alias menu: menu
    signal chosen(string entryId)

    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    leftPadding: 6
    rightPadding: 4
    topPadding: 3
    bottomPadding: 3
    opacity: enabled ? 1 : 0.45

    contentItem: Row {
        spacing: 4
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.symbol !== ""
            symbol: button.symbol
            size: 12
            color: Theme.primary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font.family: Theme.family
            font.pixelSize: 11
            color: Theme.primary
            elide: Text.ElideRight
        }
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "chevron-down"
            size: 10
            color: Theme.secondary
        }
    }
    background: Rectangle {
        radius: 5
        color: button.pressed || menu.opened ? Theme.fade(Theme.primary, 0.12)
                                             : button.hovered && button.enabled ? Theme.fade(Theme.primary, 0.07) : "transparent"
    }

    onClicked: menu.opened ? menu.close() : menu.open()
    onEnabledChanged: if (!enabled) menu.close()

    // A menu left open closes with the window.
    readonly property bool windowShown: Window.window ? Window.window.visible : false
    onWindowShownChanged: if (!windowShown) menu.close()

    HelpArea { help: menu.opened ? "" : button.help }

    // The open list and the catcher of clicks beside it, in the window's content.
    Item {
        id: menu
        objectName: "menu"

        property bool opened: false
        readonly property int count: entries.count
        function itemAt(index) { return entries.itemAt(index) }
        function open() { place(); opened = true }
        function close() { opened = false }
        function place() {
            const below = button.mapToItem(parent, 0, button.height + 2)
            const above = button.mapToItem(parent, 0, -list.height - 2)
            list.x = Math.max(4, Math.min(below.x, parent.width - list.width - 4))
            list.y = below.y + list.height <= parent.height - 4 ? below.y : Math.max(4, above.y)
        }

        parent: button.Window.contentItem
        anchors.fill: parent
        visible: opened
        z: 1000

        TapHandler {
            onTapped: menu.close()
        }

        Rectangle {
            id: list
            width: button.menuWidth
            height: entries.count * 24 + 8
            radius: 7
            color: Theme.dark ? Qt.lighter(Theme.window, 1.25) : Qt.lighter(Theme.window, 1.04)
            border.width: 0.5
            border.color: Theme.fade(Theme.primary, 0.2)

            Column {
                id: column
                x: 4
                y: 4
                width: parent.width - 8
                Repeater {
                    id: entries
                    model: button.entries
                    delegate: AbstractButton {
                        id: entry
                        required property var modelData
                        readonly property bool selected: modelData.selected
                        width: column.width
                        implicitHeight: 24
                        hoverEnabled: true
                        focusPolicy: Qt.NoFocus
                        text: modelData.label
                        contentItem: Row {
                            spacing: 6
                            leftPadding: 4
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "checkmark"
                                size: 11
                                opacity: entry.selected ? 1 : 0
                                color: entry.hovered ? "white" : Theme.primary
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                width: column.width - 30
                                text: entry.text
                                font.family: Theme.family
                                font.pixelSize: 12
                                color: entry.hovered ? "white" : Theme.primary
                                elide: Text.ElideRight
                            }
                        }
                        background: Rectangle {
                            radius: 4
                            color: entry.hovered || entry.pressed ? Theme.accent : "transparent"
                        }
                        onClicked: {
                            menu.close()
                            button.chosen(modelData.id)
                        }
                    }
                }
            }
        }
    }
}
