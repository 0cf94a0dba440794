import QtQuick
import QtQuick.Layouts
import Varnelo.Ui

// One usage limit as a labelled bar: the title, the used percentage and the
// reset time above a 7-point bar whose used part is orange from 80 % and red
// from 95 %; any use at all shows at least a 6-point sliver.
ColumnLayout {
    id: bar

    property string title
    // An account limit (fraction, resetsAt).
    property var limit

    readonly property real fraction: limit ? Math.max(0, Math.min(1, limit.fraction)) : 0
    readonly property string level: UsageFormat.level(limit)
    readonly property color fill: level === "critical" ? Theme.red : level === "high" ? Theme.orange : Theme.accent
    readonly property string percentText: UsageFormat.percentText(limit)
    readonly property string resetText: UsageFormat.resetText(limit)
    readonly property real fillWidth: UsageFormat.fillWidth(track.width, limit)

    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            text: bar.title
            font.family: Theme.family
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.primary
        }
        Text {
            text: bar.percentText
            font.family: Theme.family
            font.pixelSize: 11
            color: Theme.secondary
        }
        Item { Layout.fillWidth: true }
        Text {
            text: bar.resetText
            font.family: Theme.family
            font.pixelSize: 11
            color: Theme.secondary
        }
    }

    Rectangle {
        id: track
        Layout.fillWidth: true
        implicitHeight: 7
        radius: 3.5
        color: Theme.fade(Theme.primary, 0.1)

        Rectangle {
            objectName: "usedPart"
            width: bar.fillWidth
            height: parent.height
            radius: 3.5
            color: bar.fill
        }
    }
}
