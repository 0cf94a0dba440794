import QtQuick
import QtQuick.Controls.Fusion
import Varnelo.Ui

// The push button of the settings and sign-in views: room around its title.
Button {
    leftPadding: 12
    rightPadding: 12
    topPadding: 5
    bottomPadding: 5
    font.pixelSize: Theme.bodySize
}
