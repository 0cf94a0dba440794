import QtQuick
import QtQuick.Controls.Fusion

// A borderless pull-down menu button: a small label (with an optional
// leading symbol) that opens a menu of `entries` ({id, label, selected}) and
// reports the chosen entry's id. It never takes the focus.
AbstractButton {
    id: button

    property var entries: []
    property string symbol
    property string help
    property real menuWidth: 200
    // The entry picked in the open menu. It is reported once the menu has
    // closed: the choice may rebuild the entries, and with them the item
    // that is closing the menu.
    property string pendingChoice
    readonly property alias menu: menu
    // A menu left open closes with the window.
    readonly property bool windowShown: Window.window ? Window.window.visible : false
    onWindowShownChanged: if (!windowShown) menu.close()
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
        color: button.pressed || menu.visible ? Theme.fade(Theme.primary, 0.12)
                                              : button.hovered && button.enabled ? Theme.fade(Theme.primary, 0.07) : "transparent"
    }

    onClicked: menu.visible ? menu.close() : menu.open()

    HelpArea { help: menu.visible ? "" : button.help }

    Menu {
        id: menu
        objectName: "menu"
        y: button.height + 2
        width: button.menuWidth
        onClosed: {
            const choice = button.pendingChoice
            button.pendingChoice = ""
            if (choice !== "")
                button.chosen(choice)
        }
        Instantiator {
            model: button.entries
            delegate: MenuItem {
                required property var modelData
                text: modelData.label
                checkable: true
                checked: modelData.selected
                font.pixelSize: 12
                onTriggered: button.pendingChoice = modelData.id
            }
            onObjectAdded: (index, item) => menu.insertItem(index, item)
            onObjectRemoved: (index, item) => menu.removeItem(item)
        }
    }
}
