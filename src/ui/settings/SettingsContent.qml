import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Varnelo.Settings
import Varnelo.Ui

// The settings window's content: the tabs as a toolbar of icons over labels,
// and the selected tab's page below it.
Rectangle {
    id: root
    required property SettingsTabsController controller
    color: Theme.windowBackground

    Rectangle {
        id: toolbar
        objectName: "toolbar"
        width: parent.width
        height: 58
        color: Theme.toolbarBackground
        Row {
            anchors.centerIn: parent
            spacing: 4
            Repeater {
                model: root.controller.tabs
                AbstractButton {
                    id: tab
                    required property var modelData
                    required property int index
                    readonly property bool selected: root.controller.currentIndex === index
                    objectName: "tab_" + modelData.label
                    width: Math.max(64, caption.implicitWidth + 20)
                    height: 50
                    focusPolicy: Qt.TabFocus
                    Accessible.name: modelData.label
                    onClicked: root.controller.currentIndex = index
                    background: Rectangle {
                        radius: 7
                        color: tab.selected ? Theme.selectedTab : (tab.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.12) : "transparent")
                    }
                    contentItem: Item {
                        Symbol {
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 5
                            size: 22
                            symbol: tab.modelData.symbol
                            color: tab.selected ? Theme.accent : Theme.secondary
                        }
                        Label {
                            textFormat: Text.PlainText
                            id: caption
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 30
                            text: tab.modelData.label
                            color: tab.selected ? Theme.accent : Theme.primary
                            font.pixelSize: 11
                        }
                    }
                }
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.sectionBorder
        }
    }

    // The last change on this page that could not be kept, above the page so
    // it shows however far the page is scrolled.
    Rectangle {
        id: saveProblem
        objectName: "saveProblem"
        readonly property string sentence: root.controller.currentView ? root.controller.currentView.saveProblem : ""
        visible: sentence !== ""
        anchors.top: toolbar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: 20
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        height: visible ? saveProblemText.implicitHeight + 20 : 0
        radius: 8
        color: Theme.sectionBackground
        border.color: Theme.sectionBorder
        Label {
            textFormat: Text.PlainText
            id: saveProblemText
            objectName: "saveProblemText"
            x: 12
            y: 10
            width: parent.width - 24
            text: saveProblem.sentence
            wrapMode: Text.Wrap
            color: Theme.red
            font.pixelSize: Theme.bodySize
        }
    }

    Loader {
        id: pageLoader
        objectName: "page"
        anchors.top: saveProblem.visible ? saveProblem.bottom : toolbar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        readonly property SettingsView view: root.controller.currentView
        sourceComponent: {
            switch (view.pageName) {
            case "account": return view.accountOnly ? accountPage : aiPage
            case "billing": return billingPage
            case "general": return generalPage
            default: return helpPage
            }
        }
    }

    // The window follows the height of what the page shows (the AI page's
    // backend rows); pages that are not forms report none.
    Binding {
        target: root.controller
        property: "contentHeight"
        value: pageLoader.item && pageLoader.item.contentHeight > 0 ? Math.ceil(pageLoader.item.contentHeight) : 0
    }

    Component { id: aiPage; AIPage { view: pageLoader.view } }
    Component { id: accountPage; AccountPage { view: pageLoader.view } }
    Component { id: billingPage; BillingView { billing: root.controller.billing } }
    Component { id: generalPage; GeneralPage { view: pageLoader.view } }
    Component { id: helpPage; HelpView { help: root.controller.help } }
}
