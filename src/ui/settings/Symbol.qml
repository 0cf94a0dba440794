import QtQuick

// A small line icon drawn for the settings toolbar and the help page; `name`
// is the symbol's name ("gearshape", "cpu", ...).
Canvas {
    id: canvas
    property string name
    property color color: "black"
    implicitWidth: 22
    implicitHeight: 22
    onNameChanged: requestPaint()
    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const s = Math.min(width, height) / 24
        ctx.save()
        ctx.translate((width - 24 * s) / 2, (height - 24 * s) / 2)
        ctx.scale(s, s)
        ctx.strokeStyle = color
        ctx.fillStyle = color
        ctx.lineWidth = 1.7
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        const circle = (x, y, r) => { ctx.beginPath(); ctx.arc(x, y, r, 0, 2 * Math.PI); }
        const line = (points) => {
            ctx.beginPath(); ctx.moveTo(points[0], points[1])
            for (let i = 2; i < points.length; i += 2) ctx.lineTo(points[i], points[i + 1])
            ctx.stroke()
        }
        const rounded = (x, y, w, h, r) => {
            ctx.beginPath(); ctx.moveTo(x + r, y); ctx.arcTo(x + w, y, x + w, y + h, r)
            ctx.arcTo(x + w, y + h, x, y + h, r); ctx.arcTo(x, y + h, x, y, r); ctx.arcTo(x, y, x + w, y, r)
            ctx.closePath()
        }
        switch (name) {
        case "cpu":
            rounded(6, 6, 12, 12, 2); ctx.stroke()
            rounded(9.5, 9.5, 5, 5, 1); ctx.fill()
            for (const p of [9, 12, 15]) {
                line([p, 2.5, p, 6]); line([p, 18, p, 21.5]); line([2.5, p, 6, p]); line([18, p, 21.5, p])
            }
            break
        case "gearshape":
            for (let i = 0; i < 8; ++i) {
                const a = i * Math.PI / 4
                line([12 + Math.cos(a) * 7.5, 12 + Math.sin(a) * 7.5, 12 + Math.cos(a) * 10, 12 + Math.sin(a) * 10])
            }
            circle(12, 12, 7); ctx.stroke()
            circle(12, 12, 2.8); ctx.stroke()
            break
        case "questionmark.circle":
            circle(12, 12, 9.5); ctx.stroke()
            ctx.beginPath(); ctx.arc(12, 9.5, 3, Math.PI * 1.05, Math.PI * 2.3); ctx.stroke()
            line([12, 12.6, 12, 14])
            circle(12, 17.2, 1); ctx.fill()
            break
        case "person.crop.circle":
            circle(12, 12, 9.5); ctx.stroke()
            circle(12, 9.5, 3.3); ctx.stroke()
            ctx.beginPath(); ctx.arc(12, 21, 6.5, Math.PI * 1.17, Math.PI * 1.83); ctx.stroke()
            break
        case "creditcard":
            rounded(2.5, 5.5, 19, 13, 2.5); ctx.stroke()
            ctx.lineWidth = 2.6; line([2.8, 9.8, 21.2, 9.8]); ctx.lineWidth = 1.7
            line([6, 15, 10, 15])
            break
        case "pencil":
            line([5, 19, 6, 14.5, 16, 4.5, 19.5, 8, 9.5, 18, 5, 19])
            line([14, 6.5, 17.5, 10])
            break
        case "bubble.left.and.bubble.right":
            rounded(2.5, 3.5, 12, 9, 3); ctx.stroke()
            line([5.5, 12.5, 4.5, 15.5, 8.5, 12.5])
            rounded(9.5, 10, 12, 8.5, 3); ctx.stroke()
            line([18.5, 18.5, 19.5, 21, 15.5, 18.5])
            break
        case "textformat":
            line([2.5, 19, 7.5, 5, 12.5, 19]); line([4.3, 14, 10.7, 14])
            circle(17.5, 15.5, 3.5); ctx.stroke(); line([21, 12, 21, 19])
            break
        case "menubar.rectangle":
            rounded(2.5, 4.5, 19, 15, 2.5); ctx.stroke()
            line([2.8, 8.5, 21.2, 8.5])
            circle(18, 6.5, 0.8); ctx.fill()
            break
        case "escape":
            line([5, 5, 11, 5]); line([5, 5, 5, 11]); line([5, 5, 13, 13])
            ctx.beginPath(); ctx.arc(12, 12, 8, -Math.PI * 0.1, Math.PI * 1.1); ctx.stroke()
            break
        case "exclamationmark.triangle":
            line([12, 3.5, 21.5, 20, 2.5, 20, 12, 3.5])
            line([12, 9.5, 12, 14])
            circle(12, 17, 1); ctx.fill()
            break
        case "checkmark.circle.fill":
            circle(12, 12, 10.5); ctx.fill()
            ctx.strokeStyle = "white"; ctx.lineWidth = 2.2
            line([7.5, 12.5, 10.5, 15.5, 16.5, 8.5])
            break
        }
        ctx.restore()
    }
}
