import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Varnelo.Ui

// The Billing tab: the current plan, the plans on sale and the payments.
// The data is loaded each time the page is shown.
FormPage {
    id: page
    required property var billing

    FormSection {
        objectName: "currentPlanSection"
        visible: page.billing.loaded
        header: "Current plan"
        FormItem {
            RowLayout {
                spacing: 8
                Label {
                    textFormat: Text.PlainText
                    objectName: "planName"
                    text: page.billing.planName
                    color: Theme.primary
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                }
                Badge {
                    objectName: "planBadge"
                    visible: page.billing.badge !== ""
                    text: page.billing.badge
                }
            }
            Label {
                textFormat: Text.PlainText
                objectName: "planDescription"
                Layout.fillWidth: true
                text: page.billing.description
                wrapMode: Text.Wrap
                color: Theme.secondary
                font.pixelSize: Theme.calloutSize
            }
        }
    }

    FormSection {
        objectName: "plansSection"
        visible: page.billing.loaded && page.billing.plans.length > 0
        header: page.billing.plansHeader
        footer: "Payment opens on the Varnelo website (bKash / Nagad). The plan starts once the payment is confirmed."
        Repeater {
            model: page.billing.plans
            FormRow {
                required property var modelData
                label: modelData.title
                detail: modelData.price
                PushButton {
                    objectName: "planButton"
                    text: modelData.button
                    enabled: !page.billing.opening
                    onClicked: page.billing.openPage(modelData.path)
                }
            }
        }
    }

    FormSection {
        objectName: "paymentsSection"
        visible: page.billing.loaded
        header: "Payments"
        FormItem {
            visible: page.billing.payments.length === 0
            Label { textFormat: Text.PlainText; text: "No payments yet."; color: Theme.secondary; font.pixelSize: Theme.bodySize }
        }
        Repeater {
            model: page.billing.payments
            FormItem {
                required property var modelData
                RowLayout {
                    spacing: 10
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: modelData.title
                            elide: Text.ElideRight
                            color: Theme.primary
                            font.pixelSize: Theme.bodySize
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: modelData.detail
                            elide: Text.ElideRight
                            color: Theme.secondary
                            font.pixelSize: Theme.captionSize
                        }
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: modelData.amount
                        color: Theme.primary
                        font.pixelSize: Theme.bodySize
                        font.family: "DejaVu Sans Mono"
                    }
                    Badge {
                        objectName: "paymentBadge"
                        text: modelData.badge
                        tint: Theme.named(modelData.color)
                        horizontalPadding: 6
                        verticalPadding: 1
                    }
                }
            }
        }
        FormRow {
            label: "All payments and receipts"
            PushButton {
                objectName: "websiteButton"
                text: "Open Website…"
                enabled: !page.billing.opening
                onClicked: page.billing.openPage("/dashboard")
            }
        }
    }

    FormSection {
        objectName: "loadingSection"
        visible: page.billing.loading
        FormItem {
            RowLayout {
                spacing: 8
                Spinner {}
                Label { textFormat: Text.PlainText; text: "Loading…"; color: Theme.secondary; font.pixelSize: Theme.bodySize }
            }
        }
    }

    FormSection {
        objectName: "errorSection"
        visible: page.billing.error !== ""
        FormItem {
            Label {
                textFormat: Text.PlainText
                objectName: "errorText"
                Layout.fillWidth: true
                text: page.billing.error
                wrapMode: Text.Wrap
                color: Theme.red
                font.pixelSize: Theme.bodySize
            }
        }
    }
}
