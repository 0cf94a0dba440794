import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Varnelo.Settings
import Varnelo.Ui

// The General tab: explanation language, pasting, the panel's output
// languages, starting at login, the version and updates.
FormPage {
    id: page
    required property SettingsView view

    FormSection {
        FormRow {
            label: "Show meanings in"
            ChoiceBox {
                objectName: "explainPicker"
                width: 220
                model: page.view.explainOptions
                textRole: "label"
                valueRole: "id"
                currentIndex: page.view.explainOptions.findIndex(option => option.id === page.view.explainLanguage)
                onActivated: page.view.explainLanguage = currentValue
            }
        }
        FormItem {
            Caption { text: "When you select a message someone sent you, Varnelo explains it in this language." }
        }
    }

    FormSection {
        header: "Pasting"
        FormRow {
            label: "Restore the clipboard after pasting"
            detail: "Varnelo pastes by copying the text first. When this is on, whatever you had copied comes back right after."
            Switch {
                objectName: "restoreClipboardSwitch"
                checked: page.view.restoreClipboard
                onToggled: page.view.restoreClipboard = checked
            }
        }
    }

    FormSection {
        header: "Output languages"
        footer: "These appear in the panel's language menu. Type in any language and Varnelo understands it."
        Repeater {
            model: page.view.languageRows
            FormRow {
                required property var modelData
                label: modelData.label
                Switch {
                    objectName: "language_" + modelData.id
                    checked: page.view.enabledLanguages.includes(modelData.id)
                    onToggled: page.view.setLanguageEnabled(modelData.id, checked)
                }
            }
        }
    }

    FormSection {
        FormRow {
            label: "Launch at Login"
            Switch {
                objectName: "launchAtLoginSwitch"
                checked: page.view.launchAtLogin
                onToggled: page.view.launchAtLogin = checked
            }
        }
        FormRow {
            objectName: "versionRow"
            label: "Version"
            Label {
                textFormat: Text.PlainText
                text: page.view.version
                color: Theme.secondary
                font.pixelSize: Theme.bodySize
            }
        }
        FormRow {
            objectName: "updatesRow"
            visible: page.view.showUpdates
            label: "Updates"
            detail: page.view.updatesDetail
            PushButton {
                objectName: "checkNowButton"
                text: "Check Now…"
                onClicked: page.view.checkForUpdates()
            }
        }
    }
}
