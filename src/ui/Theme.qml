pragma Singleton
import QtQuick

// Colours and fonts of Varnelo's views, taken from the desktop's palette so
// that the views follow light and dark themes.
QtObject {
    readonly property SystemPalette palette: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property bool dark: palette.window.hslLightness < 0.5

    readonly property color window: palette.window
    readonly property color primary: palette.windowText
    readonly property color secondary: fade(primary, dark ? 0.6 : 0.56)
    readonly property color tertiary: fade(primary, dark ? 0.34 : 0.3)
    readonly property color accent: palette.highlight
    readonly property color onAccent: palette.highlightedText
    readonly property color red: dark ? "#ff6961" : "#d92c20"
    readonly property color orange: dark ? "#ff9f0a" : "#f08a00"
    readonly property color green: dark ? "#30d158" : "#25b847"
    readonly property color grey: dark ? "#8e8e93" : "#a1a1a6"

    readonly property string family: Qt.application.font.family

    function fade(colour, alpha) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * alpha)
    }
}
