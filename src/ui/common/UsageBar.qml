import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Varnelo.Ui

// One usage limit as a labelled bar: the title, the used percentage and the
// reset time above a 7-point bar whose used part is orange from 80 % and red
// from 95 %; any use at all shows at least a 6-point sliver. While `redacted`
// the three texts are grey placeholder shapes.
ColumnLayout {
    id: bar

    property string title
    // An account limit (fraction, resetsAt).
    property var limit
    property bool redacted: false

    Layout.fillWidth: true
    readonly property string level: UsageFormat.level(limit)
    readonly property color fill: Theme.usageColour(level)
    readonly property string percentText: UsageFormat.percentText(limit)
    readonly property string resetText: UsageFormat.resetText(limit)
    readonly property real fillWidth: UsageFormat.fillWidth(track.width, limit)

    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        Redacted {
            text: bar.title
            placeholder: "5-hour limit"
            redacted: bar.redacted
            font.pixelSize: 12
            font.weight: Font.Medium
        }
        Redacted {
            text: bar.percentText
            placeholder: "00% used"
            redacted: bar.redacted
            color: Theme.secondary
            font.pixelSize: 11
            font.family: "DejaVu Sans Mono"
        }
        Item { Layout.fillWidth: true }
        Redacted {
            text: bar.resetText
            placeholder: "Resets 0:00 PM"
            redacted: bar.redacted
            color: Theme.secondary
            font.pixelSize: 11
        }
    }

    Rectangle {
        id: track
        Layout.fillWidth: true
        implicitHeight: 7
        radius: 3.5
        color: Theme.track

        Rectangle {
            objectName: "usedPart"
            width: bar.fillWidth
            height: parent.height
            radius: 3.5
            color: bar.fill
        }
    }
}
