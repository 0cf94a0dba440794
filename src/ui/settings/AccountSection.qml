import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Varnelo.Settings
import Varnelo.Ui

// The AI page's account backend: the website address, the e-mail sign-in
// with a code, and once signed in the plan, the dashboard and signing out.
FormSection {
    id: section
    required property SettingsView view

    FormRow {
        label: "Website"
        TextField {
            objectName: "websiteField"
            width: 250
            placeholderText: section.view.websitePlaceholder
            text: section.view.accountURL
            onTextEdited: section.view.accountURL = text
            onAccepted: section.view.submitWebsite()
        }
    }

    FormItem {
        visible: section.view.signedIn
        Label {
            textFormat: Text.PlainText
            objectName: "signedInLabel"
            text: "Signed in as " + section.view.signedInEmail
            color: Theme.primary
            font.pixelSize: 12
            font.weight: Font.Medium
        }
        Label {
            textFormat: Text.PlainText
            visible: section.view.hasAccountInfo
            text: section.view.planLine
            color: Theme.primary
            font.pixelSize: 12
        }
        Label {
            textFormat: Text.PlainText
            visible: section.view.hasAccountInfo && section.view.usageText !== ""
            text: section.view.usageText
            color: Theme.secondary
            font.pixelSize: 12
        }
        RowLayout {
            spacing: 8
            PushButton {
                objectName: "dashboardButton"
                text: "Open dashboard"
                onClicked: section.view.openDashboard()
            }
            PushButton {
                objectName: "signOutButton"
                text: "Sign out"
                onClicked: section.view.signOut()
            }
        }
    }

    FormRow {
        visible: !section.view.signedIn
        label: "Email"
        TextField {
            objectName: "emailField"
            width: 250
            enabled: !section.view.codeSent
            placeholderText: "you@example.com"
            text: section.view.accountEmail
            onTextEdited: section.view.accountEmail = text
            onAccepted: section.view.sendCode()
        }
    }

    FormRow {
        visible: !section.view.signedIn && section.view.codeSent
        label: "Code"
        TextField {
            id: codeField
            objectName: "codeField"
            width: 250
            placeholderText: "6-digit code from the email"
            text: section.view.code
            onTextEdited: section.view.code = text
            onAccepted: section.view.verify()
        }
    }

    FormItem {
        visible: !section.view.signedIn && section.view.codeSent
        RowLayout {
            spacing: 8
            PushButton {
                objectName: "verifyButton"
                text: section.view.verifyTitle
                highlighted: true
                enabled: section.view.canVerify
                onClicked: section.view.verify()
            }
            PushButton {
                objectName: "resendButton"
                text: "Send a new code"
                enabled: !section.view.busy
                onClicked: section.view.sendCode()
            }
            PushButton {
                objectName: "changeEmailButton"
                text: "Change email"
                enabled: !section.view.busy
                onClicked: section.view.changeEmail()
            }
        }
    }

    FormItem {
        visible: !section.view.signedIn && !section.view.codeSent
        PushButton {
            objectName: "sendCodeButton"
            text: section.view.sendCodeTitle
            highlighted: true
            enabled: section.view.canSendCode
            onClicked: section.view.sendCode()
        }
        Caption { text: "No password. We email you a code; new emails get an account automatically." }
    }

    FormItem {
        Caption { text: "Your text goes through the Varnelo server to the AI and isn't stored." }
    }
}
