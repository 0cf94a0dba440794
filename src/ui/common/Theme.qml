pragma Singleton
import QtQuick
import Varnelo.Ui

// The colours and type of every Varnelo window: the panel, the settings and
// sign-in windows and the permission window. Text and the accent come from
// the desktop's palette; the state colours and the settings' surfaces have a
// light and a dark value, picked by Appearance.dark.
QtObject {
    readonly property SystemPalette palette: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property bool dark: Appearance.dark

    // Text, in three strengths, on the desktop's window colour. Secondary
    // text stays at 4.5 : 1 or more on the settings' white sections.
    readonly property color window: palette.window
    readonly property color primary: palette.windowText
    readonly property color secondary: fade(primary, dark ? 0.6 : 0.62)
    readonly property color tertiary: fade(primary, dark ? 0.34 : 0.3)

    readonly property color accent: palette.highlight
    readonly property color onAccent: palette.highlightedText
    readonly property color red: dark ? "#ff5a4f" : "#d8322a"
    readonly property color orange: dark ? "#ff9f0a" : "#d97a00"
    readonly property color green: dark ? "#32c75a" : "#1f9d45"
    readonly property color grey: dark ? "#8e8e93" : "#a1a1a6"

    // The empty part of a usage bar.
    readonly property color track: fade(primary, 0.1)

    // The surfaces of the settings and sign-in windows: the window, its
    // toolbar with the selected tab, the grouped sections, and the grey
    // shapes that stand in for text still loading.
    readonly property color windowBackground: dark ? "#1e1e20" : "#efeff2"
    readonly property color toolbarBackground: dark ? "#2a2a2d" : "#f7f7f8"
    readonly property color selectedTab: dark ? "#3a3a3f" : "#e2e2e7"
    readonly property color sectionBackground: dark ? "#2c2c2f" : "#ffffff"
    readonly property color sectionBorder: dark ? "#3a3a3e" : "#dedee3"
    readonly property color separator: dark ? "#3c3c40" : "#e6e6ea"
    readonly property color placeholder: dark ? "#48484d" : "#dcdce1"

    readonly property string family: Qt.application.font.family
    readonly property int bodySize: 13
    readonly property int calloutSize: 12
    readonly property int captionSize: 11
    readonly property int headerSize: 11

    // A colour name of the models ("green", "orange", "red", "accent";
    // anything else is secondary text).
    function named(name) {
        switch (name) {
        case "green": return green
        case "orange": return orange
        case "red": return red
        case "accent": return accent
        default: return secondary
        }
    }

    // The used part of a usage view for a level of UsageFormat.level().
    function usageColour(level) {
        return level === "critical" ? red : level === "high" ? orange : accent
    }

    function fade(colour, alpha) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * alpha)
    }
}
