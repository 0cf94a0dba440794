import QtQuick
import Varnelo.Ui

// The hairline above every row of a section but the first.
Rectangle {
    visible: parent && parent.y > 0
    x: 12
    width: parent ? parent.width - 12 : 0
    height: 1
    color: Theme.separator
}
