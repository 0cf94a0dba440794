import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Varnelo.Ui
import Varnelo.Panel

// The writing panel's content: a header naming the application that will
// receive the text, the received message (Reply mode), the input, the tone,
// language and mode controls, the result by phase and the footer. Every
// state comes from the presenter and its model; every action calls them.
Item {
    id: view

    required property ChatViewPresenter presenter
    readonly property var model: presenter.model
    // The input's height, as the input reports it.
    property real inputHeight: 17

    implicitWidth: 480
    implicitHeight: presenter.reply ? 505 : 375

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: view.presenter.canUse
        onActivated: view.model.use()
    }
    Shortcut {
        sequence: "Esc"
        onActivated: view.presenter.close()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header.
        Item {
            id: header
            objectName: "header"
            readonly property string help: view.presenter.headerHelp
            Layout.fillWidth: true
            Layout.preferredHeight: 36

            RowLayout {
                anchors.fill: parent
                anchors.rightMargin: 14
                spacing: 7
                Item { Layout.preferredWidth: 80 - 7 }
                Image {
                    objectName: "sourceIcon"
                    visible: view.presenter.sourceIconUrl.toString() !== ""
                    source: view.presenter.sourceIconUrl
                    sourceSize: Qt.size(32, 32)
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    smooth: true
                    mipmap: true
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "headerTitle"
                    Layout.fillWidth: true
                    text: view.presenter.headerTitle
                    font.family: Theme.family
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.secondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            HelpArea { help: header.help }
        }

        // Separator.
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.fade(Theme.primary, 0.1)
        }

        // Body.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 10

            OnDemand {
                objectName: "messageCard"
                visible: view.presenter.reply
                needed: visible
                part: "MessageCard.qml"
                properties: ({ presenter: view.presenter })
                Layout.fillWidth: true
            }

            // Input card.
            Item {
                objectName: "inputCard"
                Layout.fillWidth: true
                implicitHeight: inputRow.implicitHeight + 20

                Card { anchors.fill: parent }

                RowLayout {
                    id: inputRow
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 8

                    Symbol {
                        id: inputSymbol
                        objectName: "inputSymbol"
                        readonly property string help: view.presenter.inputSymbolHelp
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 2
                        symbol: view.presenter.inputSymbol
                        size: 15
                        HelpArea { help: inputSymbol.help }
                    }
                    GrowingTextField {
                        id: input
                        objectName: "inputField"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredHeight: view.inputHeight
                        text: view.model.command
                        placeholder: view.presenter.placeholder
                        maxLines: 5
                        focusToken: view.model.focusToken
                        onEdited: text => view.model.command = text
                        onSubmitted: view.model.generate()
                        onCancelled: view.presenter.close()
                        onFieldHeightChanged: view.inputHeight = fieldHeight
                        Component.onCompleted: view.inputHeight = fieldHeight
                    }
                    Item {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                        Layout.topMargin: 1
                        visible: view.presenter.generating
                        // It spins until the first text arrives; the text
                        // shows the progress after that.
                        OnDemand {
                            objectName: "inputSpinner"
                            anchors.fill: parent
                            visible: view.presenter.awaitingText
                            needed: visible
                            part: "Spinner.qml"
                            properties: ({ presenter: view.presenter })
                        }
                    }
                    CopyButton {
                        objectName: "copyInput"
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: -3
                        help: "Copy input"
                        enabled: view.presenter.copyInputEnabled
                        copied: view.presenter.inputCopied
                        onClicked: view.presenter.copyInput()
                    }
                }
            }

            // Controls row.
            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                Repeater {
                    model: [
                        { tone: "formal", title: "Formal" },
                        { tone: "friendly", title: "Friendly" },
                        { tone: "short", title: "Short" }
                    ]
                    delegate: ToneChip {
                        required property var modelData
                        objectName: "tone_" + modelData.tone
                        text: modelData.title
                        help: "Rewrite in a " + modelData.title.toLowerCase() + " tone"
                        selected: view.model.tone === modelData.tone
                        enabled: !view.presenter.generating
                        onClicked: view.model.selectTone(modelData.tone)
                    }
                }
                Item { Layout.fillWidth: true }
                PanelButton {
                    id: gear
                    objectName: "gear"
                    readonly property string help: "Settings"
                    implicitWidth: 22
                    implicitHeight: 22
                    focusPolicy: Qt.NoFocus
                    hoverEnabled: true
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            symbol: "gear"
                            size: 14
                            color: Theme.fade(Theme.primary, 0.8)
                        }
                    }
                    background: Rectangle {
                        radius: 5
                        color: gear.pressed ? Theme.fade(Theme.primary, 0.14)
                                            : gear.hovered ? Theme.fade(Theme.primary, 0.07) : "transparent"
                    }
                    onClicked: view.model.openSettings()
                    HelpArea { help: gear.help }
                }
                PullDownButton {
                    objectName: "languageMenu"
                    text: view.presenter.languageLabel
                    symbol: "globe"
                    entries: view.presenter.languages
                    help: "Output language (manage the list in Settings)"
                    enabled: !view.presenter.generating
                    onChosen: entryId => view.model.selectOutputLanguage(entryId)
                }
                ModePicker {
                    objectName: "modePicker"
                    visible: view.presenter.showsModePicker
                    reply: view.presenter.reply
                    help: "Rewrite: polish your own text \u00B7 Reply: answer someone's message"
                    enabled: !view.presenter.generating
                    onPicked: reply => view.presenter.pickMode(reply)
                }
            }

            // Result area.
            ResultArea {
                Layout.fillWidth: true
                Layout.fillHeight: true
                presenter: view.presenter
            }

            // What Use left for the user to do, where Varnelo cannot paste.
            T.Label {
                objectName: "notice"
                Layout.fillWidth: true
                visible: text !== ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignRight
                wrapMode: Text.WordWrap
                font.family: Theme.family
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.primary
                text: view.model.notice
            }

            // Footer.
            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Rectangle {
                    id: statusDot
                    objectName: "statusDot"
                    readonly property string help: view.presenter.statusHelp
                    readonly property string state_: view.presenter.statusState
                    implicitWidth: 7
                    implicitHeight: 7
                    radius: 3.5
                    color: state_ === "online" ? Theme.green : state_ === "offline" ? Theme.red : Theme.grey
                    HelpArea { help: statusDot.help }
                }
                PullDownButton {
                    objectName: "modelMenu"
                    menuWidth: 290
                    visible: view.presenter.showsModelMenu
                    text: view.presenter.modelMenuLabel
                    entries: view.presenter.choices
                    help: view.presenter.modelMenuHelp
                    enabled: !view.presenter.generating
                    onChosen: entryId => view.model.selectChoice(entryId)
                }
                UsageRing {
                    objectName: "fiveHourRing"
                    visible: view.presenter.showsUsage
                    label: "5H"
                    title: "5-hour limit"
                    limit: view.presenter.fiveHourLimit
                }
                UsageRing {
                    objectName: "weekRing"
                    visible: view.presenter.showsUsage
                    label: "W"
                    title: "Weekly limit"
                    limit: view.presenter.weekLimit
                }
                Item { Layout.fillWidth: true }
                ActionButton {
                    objectName: "cancelButton"
                    text: "Cancel"
                    focusPolicy: Qt.TabFocus
                    onClicked: view.presenter.close()
                }
                ActionButton {
                    objectName: "retryButton"
                    text: "Retry"
                    focusPolicy: Qt.TabFocus
                    enabled: view.presenter.retryEnabled
                    onClicked: view.model.generate()
                }
                ActionButton {
                    objectName: "primaryButton"
                    text: view.presenter.primaryTitle
                    focusPolicy: Qt.TabFocus
                    prominent: true
                    enabled: view.presenter.canUse
                    onClicked: view.model.use()
                }
            }
        }
    }
}
