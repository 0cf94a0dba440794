import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion

// Small secondary text under a control.
Label {
    Layout.fillWidth: true
    wrapMode: Text.Wrap
    color: Theme.secondaryText
    font.pixelSize: Theme.captionSize
}
