import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Varnelo.Ui

// The sign-in window's content: the address, then the wait for the link with
// the code field, then (after the link) the confirmation.
Rectangle {
    id: root
    required property var model
    color: Theme.windowBackground
    implicitWidth: 400
    implicitHeight: 430

    Connections {
        target: root.model
        function onFocusChanged() { root.applyFocus() }
        // "Done" is the default button of the confirmation.
        function onLinkSignedInChanged() { if (root.model.linkSignedIn) doneButton.forceActiveFocus() }
    }
    function applyFocus() {
        if (root.model.focus === "code")
            codeField.forceActiveFocus()
        else if (root.model.focus === "email")
            emailField.forceActiveFocus()
    }
    Component.onCompleted: applyFocus()

    ColumnLayout {
        objectName: "confirmation"
        visible: root.model.linkSignedIn
        anchors.centerIn: parent
        width: parent.width - 56
        spacing: 0
        Symbol {
            Layout.alignment: Qt.AlignHCenter
            size: 46
            symbol: "checkmark.circle.fill"
            cutOutColor: "white"
            color: Theme.green
        }
        Label {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            text: "You're signed in"
            color: Theme.primary
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        Label {
            textFormat: Text.PlainText
            objectName: "confirmationEmail"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            text: root.model.signedInEmail
            color: Theme.secondary
            font.pixelSize: 12
        }
        Label {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 18
            text: "Double-tap " + root.model.hotkey + " in any app to start writing."
            color: Theme.primary
            font.pixelSize: 13
        }
        PushButton {
            id: doneButton
            objectName: "doneButton"
            Layout.fillWidth: true
            Layout.topMargin: 18
            implicitHeight: 32
            text: "Done"
            highlighted: true
            onClicked: root.model.done()
            Keys.onReturnPressed: root.model.done()
            Keys.onEnterPressed: root.model.done()
        }
    }

    ColumnLayout {
        objectName: "form"
        visible: !root.model.linkSignedIn
        anchors.centerIn: parent
        width: parent.width - 56
        spacing: 0

        Label {
            textFormat: Text.PlainText
            objectName: "title"
            Layout.alignment: Qt.AlignHCenter
            text: root.model.title
            color: Theme.primary
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        Label {
            textFormat: Text.PlainText
            objectName: "subtitle"
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.bottomMargin: 18
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.model.subtitle
            color: Theme.secondary
            font.pixelSize: 12
        }

        // Waiting for the link, with the code as the other way in.
        RowLayout {
            objectName: "waitingRow"
            visible: root.model.codeSent && root.model.waiting
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 14
            spacing: 8
            Spinner {}
            Label { textFormat: Text.PlainText; text: "Waiting for you to click the link…"; color: Theme.primary; font.pixelSize: 12 }
        }
        TextField {
            id: codeField
            objectName: "codeField"
            visible: root.model.codeSent
            Layout.fillWidth: true
            implicitHeight: 36
            placeholderText: "6-digit code"
            horizontalAlignment: TextInput.AlignHCenter
            font.family: "DejaVu Sans Mono"
            font.pixelSize: 18
            text: root.model.code
            onTextEdited: root.model.code = text
            onAccepted: root.model.verify()
        }
        PushButton {
            objectName: "verifyButton"
            visible: root.model.codeSent
            Layout.fillWidth: true
            Layout.topMargin: 10
            implicitHeight: 32
            text: root.model.verifyTitle
            highlighted: true
            enabled: root.model.canVerify
            onClicked: root.model.verify()
        }
        RowLayout {
            visible: root.model.codeSent
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            spacing: 16
            LinkButton {
                objectName: "resendButton"
                text: "Send a new email"
                onClicked: root.model.send()
            }
            LinkButton {
                objectName: "anotherEmailButton"
                text: "Use another email"
                onClicked: root.model.useAnotherEmail()
            }
        }

        // The address.
        TextField {
            id: emailField
            objectName: "emailField"
            visible: !root.model.codeSent
            Layout.fillWidth: true
            implicitHeight: 32
            placeholderText: "you@example.com"
            font.pixelSize: 14
            text: root.model.email
            onTextEdited: root.model.email = text
            onAccepted: root.model.send()
        }
        PushButton {
            objectName: "sendButton"
            visible: !root.model.codeSent
            Layout.fillWidth: true
            Layout.topMargin: 10
            implicitHeight: 32
            text: root.model.sendTitle
            highlighted: true
            enabled: root.model.canSend
            onClicked: root.model.send()
        }
        Label {
            textFormat: Text.PlainText
            visible: !root.model.codeSent
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            text: "New here? The same steps make your account."
            color: Theme.secondary
            font.pixelSize: 11
        }

        Label {
            textFormat: Text.PlainText
            objectName: "message"
            visible: root.model.message !== ""
            Layout.fillWidth: true
            Layout.topMargin: 12
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.model.message
            color: root.model.isError ? Theme.red : Theme.secondary
            font.pixelSize: 12
        }
    }
}
