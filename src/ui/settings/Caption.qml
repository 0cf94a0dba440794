import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Varnelo.Ui

// Small secondary text under a control.
Label {
    textFormat: Text.PlainText
    Layout.fillWidth: true
    wrapMode: Text.Wrap
    color: Theme.secondary
    font.pixelSize: Theme.captionSize
}
