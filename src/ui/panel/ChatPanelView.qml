import QtQuick
import Varnelo.Ui
import Varnelo.Panel

// The whole panel window: its rounded background, which drags the window,
// the window buttons over the header, and the chat view.
Item {
    id: panel

    required property ChatViewPresenter presenter
    // Whether the window's clear parts are blended with what is behind it:
    // then its corners are round. The panel itself is opaque, as without the
    // blur a see-through panel shows the text of the window under it.
    property bool translucent: true

    width: 480
    height: view.implicitHeight

    Rectangle {
        id: background
        anchors.fill: parent
        radius: panel.translucent ? 12 : 0
        color: Theme.window
        border.width: 1
        border.color: Theme.fade(Theme.primary, Theme.dark ? 0.22 : 0.14)

        DragHandler {
            target: null
            onActiveChanged: {
                if (active)
                    panel.Window.window.startSystemMove()
            }
        }
    }

    ChatView {
        id: view
        objectName: "chatView"
        anchors.fill: parent
        presenter: panel.presenter
    }

    WindowButtons {
        objectName: "windowButtons"
        onCloseClicked: panel.Window.window.close()
    }
}
