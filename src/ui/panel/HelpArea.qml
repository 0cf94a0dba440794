import QtQuick

// Shows `help` as a tooltip while the pointer rests over the parent item.
// Nothing is shown for an empty help text. The tooltip is made the first time
// the pointer comes over the item: most parts of the panel are never pointed
// at, and tooltips made in advance would cost memory all day.
HoverHandler {
    id: area

    property string help
    property QtObject tip: null

    function makeTip() {
        if (!tip)
            tip = Qt.createComponent("HelpTip.qml").createObject(area.parent, { area: area })
    }

    // Made once the pointer event that brought the pointer here has been
    // delivered: the first tooltip adds the window's popup layer, which must
    // not come between a press and the item it was meant for.
    onHoveredChanged: {
        if (hovered && !tip)
            Qt.callLater(makeTip)
    }
}
