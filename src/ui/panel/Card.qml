import QtQuick
import Varnelo.Ui

// The rounded card behind the panel's message, input and result: a faint
// fill with an optional tint and a thin border that is lighter at the top.
Item {
    id: card

    property real radius: 12
    property color tint: "transparent"

    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: Theme.fade(Theme.primary, 0.045)
    }
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: card.tint
    }
    Canvas {
        id: border
        anchors.fill: parent
        opacity: 0.7
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const w = 0.6
            const r = card.radius - w / 2
            const x = w / 2, y = w / 2, right = width - w / 2, bottom = height - w / 2
            const gradient = ctx.createLinearGradient(0, 0, 0, height)
            gradient.addColorStop(0, Qt.rgba(1, 1, 1, 0.55))
            gradient.addColorStop(0.5, Qt.rgba(1, 1, 1, 0.12))
            gradient.addColorStop(1, Qt.rgba(1, 1, 1, 0.28))
            ctx.strokeStyle = gradient
            ctx.lineWidth = w
            ctx.beginPath()
            ctx.moveTo(x + r, y)
            ctx.arcTo(right, y, right, bottom, r)
            ctx.arcTo(right, bottom, x, bottom, r)
            ctx.arcTo(x, bottom, x, y, r)
            ctx.arcTo(x, y, right, y, r)
            ctx.closePath()
            ctx.stroke()
        }
    }
}
