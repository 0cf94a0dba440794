import QtQuick
import QtQuick.Controls.Fusion

// The busy indicator beside the input, made when a request first waits for
// its text.
BusyIndicator {
    padding: 0
}
