import QtQuick
import QtQuick.Controls.Fusion
import Varnelo.Panel

// The busy indicator beside the input, made when a request first waits for
// its text. It spins only while it shows in a visible panel.
BusyIndicator {
    required property ChatViewPresenter presenter

    padding: 0
    running: visible && presenter.panelVisible
}
