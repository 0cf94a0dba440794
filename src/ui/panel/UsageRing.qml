import QtQuick
import Varnelo.Ui

// One usage limit as a small ring: the used share runs clockwise from the
// top, orange from 80 % and red from 95 %; `label` sits inside. The help
// text says when the limit resets.
Item {
    id: ring

    property string label
    property string title
    // An account limit (fraction, resetsAt).
    property var limit

    readonly property real fraction: limit ? Math.max(0, Math.min(1, limit.fraction)) : 0
    readonly property string level: UsageFormat.level(limit)
    readonly property color fill: Theme.usageColour(level)
    readonly property string help: UsageFormat.ringHelp(title, limit)

    implicitWidth: 19
    implicitHeight: 19

    Accessible.role: Accessible.ProgressBar
    Accessible.name: help

    Canvas {
        id: canvas
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const line = 2.2
            const radius = (Math.min(width, height) - line) / 2
            const cx = width / 2, cy = height / 2
            ctx.lineWidth = line
            ctx.lineCap = "butt"
            ctx.strokeStyle = Theme.fade(Theme.primary, 0.13)
            ctx.beginPath()
            ctx.arc(cx, cy, radius, 0, 2 * Math.PI)
            ctx.stroke()
            if (ring.fraction > 0) {
                ctx.lineCap = "round"
                ctx.strokeStyle = ring.fill
                ctx.beginPath()
                ctx.arc(cx, cy, radius, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * ring.fraction)
                ctx.stroke()
            }
        }
    }
    Connections {
        target: ring
        function onFractionChanged() { canvas.requestPaint() }
        function onFillChanged() { canvas.requestPaint() }
    }
    Connections {
        target: Theme
        function onPrimaryChanged() { canvas.requestPaint() }
    }

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: ring.label
        font.family: Theme.family
        font.pixelSize: 7
        font.bold: true
        color: Theme.secondary
    }

    HelpArea { help: ring.help }
}
