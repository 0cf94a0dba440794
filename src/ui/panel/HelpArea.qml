import QtQuick

// Shows `help` as a tooltip while the pointer rests over the parent item.
// Nothing is shown for an empty help text. The tooltip is made the first time
// the pointer comes over the item: most parts of the panel are never pointed
// at, and tooltips made in advance would cost memory all day.
HoverHandler {
    id: area

    property string help
    property QtObject tip: null

    onHoveredChanged: {
        if (hovered && !tip)
            tip = Qt.createComponent("HelpTip.qml").createObject(area.parent, { area: area })
    }
}
