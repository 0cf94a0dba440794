pragma Singleton
import QtQuick
import Varnelo.Settings

// The colours and type sizes of the settings, sign-in and account views, in
// the light and the dark appearance.
QtObject {
    readonly property bool dark: Appearance.dark

    readonly property color windowBackground: dark ? "#1e1e20" : "#efeff2"
    readonly property color toolbarBackground: dark ? "#2a2a2d" : "#f7f7f8"
    readonly property color sectionBackground: dark ? "#2c2c2f" : "#ffffff"
    readonly property color sectionBorder: dark ? "#3a3a3e" : "#dedee3"
    readonly property color separator: dark ? "#3c3c40" : "#e6e6ea"
    readonly property color text: dark ? "#f2f2f4" : "#1d1d1f"
    readonly property color secondaryText: dark ? "#a1a1a8" : "#6e6e73"
    readonly property color accent: dark ? "#4c8dff" : "#2f6fed"
    readonly property color selectedTab: dark ? "#3a3a3f" : "#e2e2e7"
    readonly property color green: dark ? "#32c75a" : "#1f9d45"
    readonly property color orange: dark ? "#ff9f0a" : "#d97a00"
    readonly property color red: dark ? "#ff5a4f" : "#d8322a"
    readonly property color placeholder: dark ? "#48484d" : "#dcdce1"
    readonly property color track: dark ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(0, 0, 0, 0.1)

    readonly property int bodySize: 13
    readonly property int captionSize: 11
    readonly property int calloutSize: 12
    readonly property int headerSize: 11

    // A colour name of the models ("green", "orange", "red", "accent", "secondary").
    function named(name) {
        switch (name) {
        case "green": return green
        case "orange": return orange
        case "red": return red
        case "accent": return accent
        default: return secondaryText
        }
    }
}
