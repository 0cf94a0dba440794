import QtQuick

// A part of the panel that is made the first time it is `needed`, from the
// file `part` with the initial `properties`, and kept from then on. Parts that
// many uses never show (the Reply card, the result editor, the spinner) then
// cost no memory while Varnelo waits in the tray.
Loader {
    id: loader

    property bool needed: false
    property url part
    property var properties: ({})

    function make() {
        if (needed && status === Loader.Null)
            setSource(part, properties)
    }

    onNeededChanged: make()
    Component.onCompleted: make()
}
