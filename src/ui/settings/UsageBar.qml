import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion

// One usage limit as a labelled bar; `bar` comes from the model (title,
// percent, reset, fraction, level).
ColumnLayout {
    id: usage
    property var bar
    property bool redacted: false
    Layout.fillWidth: true
    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        Redacted { text: usage.bar.title; placeholder: "5-hour limit"; redacted: usage.redacted; font.pixelSize: 12; font.weight: Font.Medium }
        Redacted {
            text: usage.bar.percent; placeholder: "00% used"; redacted: usage.redacted
            color: Theme.secondaryText; font.pixelSize: 11; font.family: "DejaVu Sans Mono"
        }
        Item { Layout.fillWidth: true }
        Redacted { text: usage.bar.reset; placeholder: "Resets 0:00 PM"; redacted: usage.redacted; color: Theme.secondaryText; font.pixelSize: 11 }
    }
    Rectangle {
        id: track
        Layout.fillWidth: true
        implicitHeight: 7
        radius: 3.5
        color: Theme.track
        Rectangle {
            objectName: "usageFill"
            height: parent.height
            radius: 3.5
            color: Theme.named(usage.bar.level)
            width: usage.bar.fraction > 0 ? Math.max(6, track.width * usage.bar.fraction) : 0
        }
    }
}
