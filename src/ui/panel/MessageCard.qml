import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Varnelo.Ui
import Varnelo.Panel

// The received message (Reply mode) and its meaning: the explanation, its
// error, or a note that it is still being translated.
Item {
    id: card

    required property ChatViewPresenter presenter
    readonly property var model: presenter.model

    implicitHeight: column.implicitHeight + 20

    Card {
        anchors.fill: parent
        tint: Theme.fade(Theme.accent, 0.08)
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 10
        spacing: 6

        Row {
            spacing: 4
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "envelope"
                size: 12
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: "Message"
                font.family: Theme.family
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Theme.secondary
            }
        }

        // At most three lines of the message, selectable; a longer message
        // scrolls, and its scroll bar shows that there is more.
        ScrollView {
            id: messageScroll
            objectName: "sourceMessage"
            readonly property bool cut: messageText.implicitHeight > messageMetrics.lineSpacing * 3 + 1
            readonly property bool scrollBarShown: ScrollBar.vertical.visible
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(messageText.implicitHeight, messageMetrics.lineSpacing * 3)
            ScrollBar.vertical.policy: cut ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            TextEdit {
                id: messageText
                objectName: "sourceMessageText"
                width: messageScroll.availableWidth
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: card.model.sourceMessage
                font.family: Theme.family
                font.pixelSize: 12
                color: Theme.secondary
                selectionColor: Theme.accent
                selectedTextColor: Theme.onAccent
                Accessible.role: Accessible.StaticText
                Accessible.name: "Message"
                Accessible.description: text
            }
            FontMetrics {
                id: messageMetrics
                font.family: Theme.family
                font.pixelSize: 12
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.fade(Theme.primary, 0.1)
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            Text {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignTop
                text: "Meaning:"
                font.family: Theme.family
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            TextEdit {
                textFormat: TextEdit.PlainText
                objectName: "meaningError"
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                visible: card.presenter.explainError !== ""
                Accessible.role: Accessible.StaticText
                Accessible.name: "Meaning"
                Accessible.description: text
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                text: card.presenter.explainError
                font.family: Theme.family
                font.pixelSize: 12
                color: Theme.red
                selectionColor: Theme.accent
                selectedTextColor: Theme.onAccent
            }
            ScrollView {
                id: explanationScroll
                objectName: "explanation"
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(explanationText.implicitHeight, 70)
                visible: card.presenter.explainError === "" && card.model.explanation !== ""
                ScrollBar.vertical.policy: explanationText.implicitHeight > 70 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                TextEdit {
                    id: explanationText
                    objectName: "explanationText"
                    width: explanationScroll.availableWidth
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    text: card.model.explanation
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Meaning"
                    Accessible.description: text
                    font.family: Theme.family
                    font.pixelSize: 13
                    color: Theme.primary
                    selectionColor: Theme.accent
                    selectedTextColor: Theme.onAccent
                }
            }
            Row {
                objectName: "translating"
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                visible: card.presenter.translating
                spacing: 6
                BusyIndicator {
                    width: 14
                    height: 14
                    padding: 0
                    running: parent.visible && card.visible && card.presenter.panelVisible
                }
                Text {
                    textFormat: Text.PlainText
                    text: "Translating\u2026"
                    font.family: Theme.family
                    font.pixelSize: 12
                    color: Theme.secondary
                }
            }
        }
    }
}
