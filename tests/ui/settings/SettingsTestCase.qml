import QtQuick
import QtTest
import Varnelo.Settings

// What every settings-view test shares: a fresh store and servers for each
// test, the real window content, and small helpers to find, type and save.
TestCase {
    id: base
    width: 500
    height: 1300
    visible: true
    when: windowShown

    property bool accountOnlyBuild: false
    readonly property int waitMs: 15000

    Component { id: settingsComponent; SettingsContent {} }
    Component { id: signInComponent; SignInView {} }

    function init() {
        harness.reset(accountOnlyBuild)
        harness.setDark(false)
    }

    // The settings window's content, opened on `page` (none: the stored tab).
    // With `tall`, the page is drawn without scrolling so every row can be clicked.
    function openSettings(page, shown, tall) {
        const controller = harness.makeController(page === undefined ? -1 : page, shown === undefined ? true : shown)
        const content = createTemporaryObject(settingsComponent, base, {
            controller: controller,
            width: controller.pageSize.width,
            height: controller.pageSize.height + 58
        })
        verify(content)
        content.height = tall ? 1250 : Qt.binding(() => controller.pageSize.height + 58)
        waitForRendering(content)
        return content
    }

    function openSignIn() {
        const model = harness.makeSignIn()
        const view = createTemporaryObject(signInComponent, base, {model: model, width: 400, height: 430})
        verify(view)
        waitForRendering(view)
        return view
    }

    function child(item, name) {
        const found = findChild(item, name)
        verify(found, "no item called " + name)
        return found
    }

    // Replaces the text of `field` by typing `text` into it key by key.
    function typeInto(field, text) {
        field.forceActiveFocus()
        field.selectAll()
        keyClick(Qt.Key_Delete)
        for (const ch of text)
            keyClick(ch)
    }

    function pressReturn(field) {
        field.forceActiveFocus()
        keyClick(Qt.Key_Return)
    }

    // The labels of every visible text under `item`, in tree order.
    function texts(item) {
        let found = []
        if (!item || !item.visible)
            return found
        if (typeof item.text === "string" && item.text !== "" && item.font !== undefined)
            found.push(item.text)
        for (let i = 0; i < item.children.length; ++i)
            found = found.concat(texts(item.children[i]))
        return found
    }

    // Every Symbol under `item`, shown or not, in tree order.
    function symbols(item) {
        let found = []
        if (!item)
            return found
        if (typeof item.symbol === "string" && item.status !== undefined)
            found.push(item)
        for (let i = 0; i < item.children.length; ++i)
            found = found.concat(symbols(item.children[i]))
        return found
    }

    function shows(item, text) {
        return texts(item).indexOf(text) >= 0
    }

    // Saves `item` as it is now. The grab draws the scene itself, so a page
    // that has stopped changing (one still loading) is saved at once, not
    // when its next change brings a new frame.
    function save(item, name) {
        waitForItemPolished(item)
        grabImage(item).save(harness.screenshotPath(name))
    }
}
