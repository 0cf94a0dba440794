import QtQuick
import QtQuick.Controls.impl

// A small monochrome icon: the desktop icon theme's standard icon when the
// theme has it, else Varnelo's own drawing, tinted with `color`.
IconImage {
    id: icon

    // One of Varnelo's symbol names (the file names in icons/).
    property string symbol
    property real size: 14

    readonly property var themeNames: ({
        "copy": "edit-copy-symbolic",
        "checkmark": "object-select-symbolic",
        "envelope": "mail-unread-symbolic",
        "reply": "mail-reply-sender-symbolic",
        "reply-fill": "mail-reply-sender-symbolic",
        "text-cursor": "insert-text-symbolic",
        "gear": "emblem-system-symbolic",
        "globe": "preferences-desktop-locale-symbolic",
        "chevron-down": "pan-down-symbolic"
    })

    name: themeNames[symbol] ?? ""
    source: symbol ? Qt.resolvedUrl("icons/" + symbol + ".svg") : ""
    sourceSize: Qt.size(size, size)
    width: size
    height: size
    color: Theme.secondary
    fillMode: Image.PreserveAspectFit
}
