import QtQuick
import QtQuick.Controls

Column {
    property url picture
    width: 200
    height: 100
    Button { icon.source: parent.picture; text: "Button" }
    Image { source: parent.picture }
}
