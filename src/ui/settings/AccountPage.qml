import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Varnelo.Settings
import Varnelo.Ui

// The Account tab of account-only builds: who is signed in, the plan, the two
// usage limits and signing out. Grey placeholders stand in until the status
// has loaded.
FormPage {
    id: page
    required property SettingsView view
    readonly property var content: view.accountPage
    readonly property bool redacted: !content.loaded

    FormSection {
        FormItem {
            verticalPadding: 10
            RowLayout {
                spacing: 12
                Rectangle {
                    implicitWidth: 44
                    implicitHeight: 44
                    radius: 22
                    color: page.redacted ? Theme.placeholder : Theme.accent
                    Label {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        visible: !page.redacted
                        text: page.content.avatar
                        color: "white"
                        font.pixelSize: 19
                        font.weight: Font.DemiBold
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Redacted {
                        objectName: "identityTitle"
                        Layout.fillWidth: true
                        text: page.content.title
                        redacted: page.redacted
                        elide: Text.ElideRight
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    Redacted {
                        objectName: "identitySubtitle"
                        visible: page.content.subtitle !== ""
                        Layout.fillWidth: true
                        text: page.content.subtitle
                        redacted: page.redacted
                        elide: Text.ElideRight
                        color: Theme.secondary
                        font.pixelSize: 12
                    }
                }
            }
        }
    }

    FormSection {
        FormRow {
            label: "Plan"
            Redacted {
                objectName: "planValue"
                placeholder: "Placeholder"
                text: page.content.plan
                redacted: page.redacted
                color: Theme.secondary
            }
        }
        FormRow {
            objectName: "renewalRow"
            visible: page.content.showRenewal
            label: page.content.renewalLabel
            Label { textFormat: Text.PlainText; text: page.content.renewalDate; color: Theme.secondary }
        }
        FormItem {
            visible: page.content.message !== ""
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: page.content.message
                wrapMode: Text.Wrap
                color: Theme.secondary
                font.pixelSize: Theme.calloutSize
            }
        }
        FormRow {
            label: "Plans and payments"
            PushButton {
                objectName: "manageButton"
                text: "Manage Account…"
                enabled: page.content.manageEnabled
                onClicked: page.view.manageAccount()
            }
        }
    }

    FormSection {
        header: "Usage"
        FormItem {
            verticalPadding: 11
            UsageBar { objectName: "fiveHourBar"; title: "5-hour limit"; limit: page.view.fiveHourLimit; redacted: page.redacted }
        }
        FormItem {
            verticalPadding: 11
            UsageBar { objectName: "weekBar"; title: "Weekly limit"; limit: page.view.weekLimit; redacted: page.redacted }
        }
    }

    FormSection {
        footer: page.content.footer
        FormRow {
            label: "Sign out of Varnelo on " + page.view.terms.thisComputer
            PushButton {
                objectName: "accountSignOutButton"
                text: "Sign Out"
                onClicked: page.view.signOut()
            }
        }
    }
}
