import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Varnelo.Settings
import Varnelo.Ui

// The Help tab: how to use Varnelo, and the Accessibility permission's live
// state with its two fixes.
FormPage {
    id: page
    required property HelpViewModel help

    component Step: RowLayout {
        id: step
        property int number
        property string text
        Layout.fillWidth: true
        spacing: 10
        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 22
            implicitHeight: 22
            radius: 11
            color: Theme.accent
            Label {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: step.number
                color: "white"
                font.pixelSize: Theme.calloutSize
                font.weight: Font.DemiBold
            }
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: step.text
            wrapMode: Text.Wrap
            color: Theme.primary
            font.pixelSize: Theme.bodySize
        }
    }

    component Feature: RowLayout {
        id: feature
        property string symbol
        property string title
        property string text
        Layout.fillWidth: true
        spacing: 8
        Item {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 22
            implicitHeight: 20
            Symbol { anchors.centerIn: parent; size: 18; symbol: feature.symbol; color: Theme.accent }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: feature.title
                wrapMode: Text.Wrap
                color: Theme.primary
                font.pixelSize: Theme.bodySize
                font.weight: Font.Medium
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: feature.text
                wrapMode: Text.Wrap
                color: Theme.secondary
                font.pixelSize: Theme.calloutSize
            }
        }
    }

    FormSection {
        header: "Write with Varnelo"
        FormItem { Step { number: 1; text: "Click in any text box: a chat, an email or a document." } }
        FormItem { Step { number: 2; text: "Tap " + page.help.terms.hotkeyName + " twice quickly. The Varnelo panel opens." } }
        FormItem { Step { number: 3; text: "Type what you want to say in Banglish, Bangla or English, then press Return." } }
        FormItem { Step { number: 4; text: "Press " + page.help.terms.useShortcut + " (or click Use) to paste the result into the text box." } }
    }

    FormSection {
        header: "More"
        FormItem {
            Feature {
                symbol: "pencil"; title: "Rewrite your text"
                text: "Select your own text and tap " + page.help.terms.doubleTap + ". Use replaces the selection with the new text."
            }
        }
        FormItem {
            Feature {
                symbol: "bubble.left.and.bubble.right"; title: "Understand and reply"
                text: "Select a message someone sent you and tap " + page.help.terms.doubleTap + " to see its meaning. Type your reply idea, or press Return with an empty box for a suggested reply. Copy puts it on the clipboard; paste it with " + page.help.terms.pasteShortcut + "."
            }
        }
        FormItem {
            Feature {
                symbol: "textformat"; title: "Tone and language"
                text: "Formal, Friendly and Short change the tone. Pick the output language from the 🌐 menu in the panel."
            }
        }
    }

    FormSection {
        header: "Good to know"
        FormItem {
            Feature {
                symbol: "menubar.rectangle"; title: "Find Varnelo in the " + page.help.terms.iconPlace
                text: page.help.terms.whereItRuns
            }
        }
        FormItem {
            Feature {
                symbol: "escape"; title: "Close the panel"
                text: "Press Esc from any app, or click Cancel. Tap " + page.help.terms.doubleTap + " again to bring the open panel back."
            }
        }
        FormItem {
            Feature {
                symbol: "exclamationmark.triangle"; title: "⚠︎ in the " + page.help.terms.iconPlace
                text: "The AI can't be reached. Check your internet connection."
            }
        }
    }

    FormSection {
        header: "Help"
        FormItem {
            objectName: "permissionOn"
            visible: page.help.trusted
            RowLayout {
                spacing: 6
                Symbol { size: 16; symbol: "checkmark.circle.fill"; color: Theme.green; cutOutColor: "white" }
                Label {
                    textFormat: Text.PlainText
                    text: "Accessibility permission is on"
                    color: Theme.green
                    font.pixelSize: Theme.bodySize
                }
            }
        }
        FormRow {
            objectName: "permissionOpenRow"
            visible: !page.help.trusted
            label: page.help.terms.doubleTap + " does nothing?"
            detail: page.help.terms.permissionHelp
            PushButton {
                objectName: "openSettingsButton"
                text: "Open Settings"
                onClicked: page.help.openSettings()
            }
        }
        FormRow {
            objectName: "permissionResetRow"
            visible: !page.help.trusted && page.help.canReset
            label: "Already on but still asking?"
            detail: "Click Reset, then turn Varnelo on again in Accessibility."
            PushButton {
                objectName: "resetButton"
                text: "Reset"
                onClicked: page.help.reset()
            }
        }
        FormRow {
            label: "Step-by-step help with pictures on the Varnelo website."
            PushButton {
                objectName: "guideButton"
                text: "Full guide"
                onClicked: page.help.openGuide()
            }
        }
    }
}
