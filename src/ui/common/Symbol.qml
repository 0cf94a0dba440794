import QtQuick
import QtQuick.Controls.impl
import Varnelo.Ui

// A small monochrome icon, tinted with `color`: the desktop icon theme's
// standard icon where the theme has one for the symbol, else Varnelo's own
// drawing (icons/<symbol>.svg, drawn on a 24-point grid or a 16-point one).
// Only symbols whose standard icon means the same in every theme are mapped:
// the language menu keeps its globe (Adwaita's locale icon is a flag, and a
// language is no country) and the text field its cursor (Adwaita's
// insert-text icon is a letter with an arrow).
IconImage {
    id: icon

    // One of Varnelo's symbol names: a file name in icons/ ("copy",
    // "gearshape", "checkmark.circle.fill", ...).
    property string symbol
    property real size: 14
    // What shows through the cut-out inside a filled symbol
    // ("checkmark.circle.fill"): a disc of this colour behind its middle.
    property color cutOutColor: "transparent"

    readonly property var themeNames: ({
        "copy": "edit-copy-symbolic",
        "checkmark": "object-select-symbolic",
        "envelope": "mail-unread-symbolic",
        "reply": "mail-reply-sender-symbolic",
        "reply-fill": "mail-reply-sender-symbolic",
        "gear": "emblem-system-symbolic",
        "chevron-down": "pan-down-symbolic"
    })

    name: themeNames[symbol] ?? ""
    source: symbol ? Qt.resolvedUrl("icons/" + symbol + ".svg") : ""
    sourceSize: Qt.size(size, size)
    width: size
    height: size
    color: Theme.secondary
    fillMode: Image.PreserveAspectFit

    Rectangle {
        z: -1
        visible: icon.cutOutColor.a > 0
        anchors.centerIn: parent
        width: icon.size * 0.6
        height: width
        radius: width / 2
        color: icon.cutOutColor
    }
}
