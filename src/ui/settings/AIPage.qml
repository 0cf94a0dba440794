import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Varnelo.Settings

// The AI tab: which backend writes, what it needs, and whether it answers.
FormPage {
    id: page
    required property SettingsView view

    FormSection {
        FormRow {
            label: "AI"
            ChoiceBox {
                objectName: "providerPicker"
                width: 250
                model: page.view.providerOptions
                textRole: "label"
                valueRole: "value"
                currentIndex: page.view.providerOptions.findIndex(option => option.value === page.view.provider)
                onActivated: page.view.provider = currentValue
            }
        }
    }

    FormSection {
        visible: page.view.provider === "ollama"
        FormRow {
            label: "Server URL"
            TextField {
                objectName: "serverURLField"
                width: 250
                text: page.view.url
                onTextEdited: page.view.url = text
                onAccepted: page.view.submitServerURL()
            }
        }
        FormRow {
            label: "Model"
            ChoiceBox {
                objectName: "modelPicker"
                visible: page.view.installed.length > 0
                width: 250
                model: page.view.modelOptions
                currentIndex: page.view.modelOptions.indexOf(page.view.model)
                onActivated: index => page.view.model = page.view.modelOptions[index]
            }
            TextField {
                objectName: "modelField"
                visible: page.view.installed.length === 0
                width: 250
                text: page.view.model
                onTextEdited: page.view.model = text
            }
        }
        FormItem {
            Caption { text: "Your text stays on the office server." }
        }
    }

    FormSection {
        visible: page.view.provider === "gemini"
        FormRow {
            label: "API key"
            TextField {
                objectName: "geminiKeyField"
                // Room for the placeholder that says where the key is kept.
                width: 320
                echoMode: TextInput.Password
                // The kept key never comes back here; what is typed is written once done.
                placeholderText: page.view.geminiKeyPlaceholder
                text: page.view.geminiKey
                onTextEdited: page.view.geminiKey = text
                onAccepted: page.view.submitKey()
                onEditingFinished: page.view.commitKeys()
            }
        }
        FormRow {
            label: "Model"
            ChoiceBox {
                objectName: "geminiModelPicker"
                width: 250
                model: page.view.geminiModelOptions
                currentIndex: page.view.geminiModelOptions.indexOf(page.view.geminiModel)
                onActivated: index => page.view.geminiModel = page.view.geminiModelOptions[index]
            }
        }
        FormItem {
            Caption {
                text: "Text is sent to Google. On the free tier, Google may use it to improve its products, and requests per minute are limited."
            }
        }
    }

    FormSection {
        visible: page.view.provider === "grok"
        FormRow {
            label: "API key"
            TextField {
                objectName: "grokKeyField"
                // Room for the placeholder that says where the key is kept.
                width: 320
                echoMode: TextInput.Password
                // The kept key never comes back here; what is typed is written once done.
                placeholderText: page.view.grokKeyPlaceholder
                text: page.view.grokKey
                onTextEdited: page.view.grokKey = text
                onAccepted: page.view.submitKey()
                onEditingFinished: page.view.commitKeys()
            }
        }
        FormRow {
            label: "Model"
            TextField {
                objectName: "grokModelField"
                width: 250
                text: page.view.grokModel
                onTextEdited: page.view.grokModel = text
            }
        }
        FormItem {
            Caption { text: page.view.grokCaption }
        }
    }

    AccountSection {
        visible: page.view.provider === "account"
        view: page.view
    }

    FormSection {
        FormRow {
            objectName: "connectionRow"
            label: page.view.connectionLabel
            PushButton {
                objectName: "checkButton"
                text: "Check Connection"
                onClicked: page.view.runConnectionCheck()
            }
        }
    }
}
