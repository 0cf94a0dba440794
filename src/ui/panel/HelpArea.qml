import QtQuick
import QtQuick.Controls.Fusion

// Shows `help` as a tooltip while the pointer rests over the parent item.
// Nothing is shown for an empty help text.
HoverHandler {
    id: area

    property string help

    readonly property ToolTip tip: ToolTip {
        parent: area.parent
        visible: area.hovered && area.help !== ""
        delay: 600
        text: area.help
    }
}
