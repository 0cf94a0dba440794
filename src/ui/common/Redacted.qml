import QtQuick
import QtQuick.Controls.Fusion
import Varnelo.Ui

// Text that is drawn as a grey placeholder shape while its value is loading.
Label {
    id: label
    property bool redacted: false
    // How long the placeholder shape is when there is no text yet.
    property string placeholder: "Placeholder text"
    color: Theme.primary
    text: ""
    textFormat: Text.PlainText
    // The shape is wider than a short text (or none): the label takes the
    // shape's room, so that a value at the end of a row keeps its shape
    // inside the row.
    rightPadding: redacted ? Math.max(0, Math.ceil(placeholderMetrics.width - textMetrics.width)) : 0
    Rectangle {
        visible: label.redacted
        anchors.verticalCenter: parent.verticalCenter
        width: label.redacted ? placeholderMetrics.width : 0
        height: Math.round(label.font.pixelSize * 0.9)
        radius: 3
        color: Theme.placeholder
    }
    TextMetrics {
        id: textMetrics
        font: label.font
        text: label.text
    }
    TextMetrics {
        id: placeholderMetrics
        font: label.font
        text: label.redacted || label.text === "" ? label.placeholder : label.text
    }
    states: State {
        when: label.redacted
        PropertyChanges { target: label; color: "transparent" }
    }
}
