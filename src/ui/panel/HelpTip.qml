import QtQuick
import QtQuick.Controls.Fusion

// The tooltip of a HelpArea, made when the pointer first comes over its item.
// A help text may name another application or quote a server, so it is
// shown as it is written.
ToolTip {
    id: tip

    required property HoverHandler area

    objectName: "helpTip"
    parent: area.parent
    visible: area.hovered && area.help !== ""
    delay: 600
    text: area.help

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        wrapMode: Text.Wrap
        color: tip.palette.toolTipText
    }
}
