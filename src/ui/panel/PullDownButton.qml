import QtQuick
import Varnelo.Ui

// A borderless pull-down menu button: a small label (with an optional
// leading symbol) that opens a list of `entries` ({id, label, selected})
// below or above itself and reports the chosen entry's id. A click opens it
// without taking the keyboard from the input; Tab reaches the button, and
// then Space, Return or the arrow keys open the list. The open list takes the keys as any menu does:
// the arrows, Home and End move, Return or Space chooses, Escape and Tab
// close it, and the focus goes back to where it was. The list is drawn in the
// window's own content, over everything else; a click outside it closes it.
PanelButton {
    id: button

    property var entries: []
    property string symbol
    property string help
    property real menuWidth: 200
    readonly property alias menu: menu
    signal chosen(string entryId)

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: text
    Accessible.description: help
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
            textFormat: Text.PlainText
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
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            visible: button.visualFocus && !menu.opened
            color: "transparent"
            border.width: 2
            border.color: Theme.fade(Theme.accent, 0.6)
        }
    }

    Keys.onPressed: event => {
        switch (event.key) {
        case Qt.Key_Space:
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Down:
        case Qt.Key_Up:
            menu.openByKeyboard()
            event.accepted = true
            break
        }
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
        // The entry the keys act on (-1: none); the pointer moves it too.
        property int current: -1
        // What had the keyboard before the list took it.
        property Item returnFocus: null
        readonly property int count: entries.count
        function itemAt(index) { return entries.itemAt(index) }
        // A click opens the list for the pointer: the input keeps the keyboard.
        function open() {
            current = -1
            opened = true
            place()
        }
        function openByKeyboard() {
            open()
            current = Math.max(0, selectedIndex())
            returnFocus = button.Window.activeFocusItem
            list.forceActiveFocus()
        }
        function close() {
            if (!opened)
                return
            const hadKeyboard = list.activeFocus
            opened = false
            current = -1
            if (hadKeyboard && returnFocus)
                returnFocus.forceActiveFocus()
            returnFocus = null
        }
        function selectedIndex() {
            for (let i = 0; i < entries.count; ++i) {
                if (entries.itemAt(i).selected)
                    return i
            }
            return -1
        }
        function choose(index) {
            const entry = entries.itemAt(index)
            if (!entry)
                return
            // Closing the list takes its entries away.
            const entryId = entry.modelData.id
            close()
            button.chosen(entryId)
        }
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
            activeFocusOnTab: false
            Accessible.role: Accessible.PopupMenu
            Accessible.name: button.text

            // Escape closes the open list before it can close the panel.
            Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Escape
            Keys.onPressed: event => {
                switch (event.key) {
                case Qt.Key_Down:
                    menu.current = Math.min(entries.count - 1, menu.current + 1)
                    break
                case Qt.Key_Up:
                    menu.current = Math.max(0, menu.current - 1)
                    break
                case Qt.Key_Home:
                case Qt.Key_PageUp:
                    menu.current = 0
                    break
                case Qt.Key_End:
                case Qt.Key_PageDown:
                    menu.current = entries.count - 1
                    break
                case Qt.Key_Return:
                case Qt.Key_Enter:
                case Qt.Key_Space:
                    menu.choose(menu.current)
                    break
                case Qt.Key_Escape:
                case Qt.Key_Tab:
                case Qt.Key_Backtab:
                    menu.close()
                    break
                default:
                    return
                }
                event.accepted = true
            }

            Column {
                id: column
                x: 4
                y: 4
                width: parent.width - 8
                // The entries exist while the list is open only.
                Repeater {
                    id: entries
                    model: menu.opened ? button.entries : []
                    delegate: PanelButton {
                        id: entry
                        required property var modelData
                        required property int index
                        readonly property bool selected: modelData.selected
                        readonly property bool highlighted: hovered || index === menu.current
                        width: column.width
                        implicitHeight: 24
                        hoverEnabled: true
                        focusPolicy: Qt.NoFocus
                        text: modelData.label
                        Accessible.role: Accessible.MenuItem
                        Accessible.name: text
                        Accessible.checkable: true
                        Accessible.checked: selected
                        onHoveredChanged: if (hovered) menu.current = index
                        contentItem: Row {
                            spacing: 6
                            leftPadding: 4
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "checkmark"
                                size: 11
                                opacity: entry.selected ? 1 : 0
                                color: entry.highlighted ? "white" : Theme.primary
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                width: column.width - 30
                                text: entry.text
                                font.family: Theme.family
                                font.pixelSize: 12
                                color: entry.highlighted ? "white" : Theme.primary
                                elide: Text.ElideRight
                            }
                        }
                        background: Rectangle {
                            radius: 4
                            color: entry.highlighted || entry.pressed ? Theme.accent : "transparent"
                        }
                        onClicked: menu.choose(index)
                    }
                }
            }
        }
    }
}
