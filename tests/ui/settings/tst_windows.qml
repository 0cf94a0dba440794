import QtQuick
import QtTest

// The settings and sign-in windows as the application opens them.
SettingsTestCase {
    name: "Windows"

    function test_settings_window_title_and_size_follow_the_tab() {
        const window = harness.openSettingsWindow(-1)
        tryVerify(() => window.visible, waitMs)
        compare(window.title, "AI")
        compare(window.width, 500)
        const controller = harness.settingsController()
        mouseClick(findChild(window.contentItem, "tab_Help"))
        compare(window.title, "Help")
        tryCompare(window, "height", 580 + 58, waitMs)
        compare(harness.setting("settingsTab"), 3)
        // Help watches the permission only while the window is on screen.
        verify(controller.help.active)
        window.hide()
        verify(!controller.help.active)
    }

    function test_every_opening_rebuilds_the_window() {
        harness.setSetting("grokModel", "grok-first")
        harness.openSettingsWindow(-1)
        const first = harness.settingsController()
        compare(first.currentView.grokModel, "grok-first")
        harness.setSetting("grokModel", "grok-second")
        const window = harness.openSettingsWindow(2)
        const second = harness.settingsController()
        verify(second !== first)
        compare(window.title, "General")
        compare(second.currentView.grokModel, "grok-second")
    }

    // The window is rebuilt on every opening, also after one of its lists
    // was open: the old one goes without taking the program with it.
    function test_settings_window_rebuilt_after_a_list_was_open() {
        harness.setSetting("provider", "ollama")
        harness.setSetting("ollamaURL", harness.ollamaServer(["gemma3:12b", "llama3.2:3b"]))
        const window = harness.openSettingsWindow(0)
        tryVerify(() => window.visible, waitMs)
        for (const name of ["providerPicker", "modelPicker"]) {
            const list = findChild(window.contentItem, name)
            tryVerify(() => list.visible, waitMs)
            list.popup.open()
            tryVerify(() => list.popup.opened, waitMs)
            waitForRendering(list.popup.contentItem)
            list.popup.close()
            tryVerify(() => !list.popup.visible, waitMs)
        }
        const again = harness.openSettingsWindow(2)
        tryVerify(() => again.visible, waitMs)
        compare(again.title, "General")
        const explain = findChild(again.contentItem, "explainPicker")
        explain.popup.open()
        tryVerify(() => explain.popup.opened, waitMs)
        const third = harness.openSettingsWindow(0)
        tryVerify(() => third.visible, waitMs)
        compare(third.title, "AI")
    }

    function test_sign_in_window_hides_after_a_code_sign_in() {
        harness.reset(true)
        harness.setSetting("accountEmail", "rina@example.com")
        harness.setLinkPolls(1000)
        const window = harness.openSignInWindow()
        tryVerify(() => window.visible, waitMs)
        compare(window.title, "Varnelo")
        compare(window.width, 400)
        compare(window.height, 430)
        const model = harness.signInModel()
        model.send()
        tryVerify(() => model.codeSent, waitMs)
        model.code = "123456"
        tryVerify(() => !harness.signInWindowVisible(), waitMs)

        // The next opening starts again at the address.
        harness.openSignInWindow()
        verify(harness.signInModel() !== model)
        verify(!harness.signInModel().codeSent)
        verify(harness.signInWindowVisible())
    }

    // The AI page's window is as tall as the page's sections, whichever
    // backend they show: no empty band under the last one.
    function test_ai_window_fits_its_sections_data() {
        return [
            {tag: "ollama", provider: "ollama", expect: "✓ Server connected", setup: () =>
                harness.setSetting("ollamaURL", harness.ollamaServer(["gemma3:12b"]))},
            {tag: "gemini", provider: "gemini", expect: "Enter an API key", setup: () => {}},
            {tag: "grok", provider: "grok", expect: "Enter an API key", setup: () => {}},
            {tag: "account", provider: "account", expect: "Sign in with your Varnelo account", setup: () =>
                harness.setSetting("accountURL", harness.accountURL())},
        ]
    }
    function test_ai_window_fits_its_sections(data) {
        harness.setSetting("provider", data.provider)
        data.setup()
        const window = harness.openSettingsWindow(0)
        tryVerify(() => window.visible, waitMs)
        const row = findChild(window.contentItem, "connectionRow")
        tryCompare(row, "label", data.expect, waitMs)
        // The page keeps its 20-point margin below the last section, and no more.
        tryVerify(() => Math.abs(window.height - row.mapToItem(null, 0, row.height).y - 20) <= 1, waitMs,
                  "window " + window.height + " for a last section ending at " + row.mapToItem(null, 0, row.height).y)
        compare(window.width, 500)
        // The window has just taken its new height: its scene is saved once
        // it has drawn a frame at that size (grabbed before, it came out
        // empty but for a corner of the toolbar).
        waitForRendering(window.contentItem, 1000)
        save(window.contentItem, "settings-window-ai-" + data.tag)
    }

    // Clicks, Shift-clicks and drags in a settings field put the cursor and
    // the selection where the pointer was, as the window's own mouse events.
    function test_mouse_places_the_cursor_in_a_field_data() {
        return [
            {tag: "click at the end, then type", at: -1, type: "/", text: "http://localhost:11434/"},
            {tag: "click inside, then type", at: 7, type: "x", text: "http://xlocalhost:11434"},
            {tag: "shift-click", at: 7, shiftAt: 16, selected: "localhost"},
            {tag: "drag", at: 16, dragTo: 7, selected: "localhost"},
        ]
    }
    function test_mouse_places_the_cursor_in_a_field(data) {
        harness.setSetting("provider", "ollama")
        harness.setSetting("ollamaURL", "http://localhost:11434")
        const window = harness.openSettingsWindow(0)
        tryVerify(() => window.visible && window.active, waitMs)
        const field = findChild(window.contentItem, "serverURLField")
        // A point the field itself places at `position` (-1: past the end).
        const point = position => {
            const target = position < 0 ? field.length : position
            const y = field.height / 2
            let x = 0
            while (x < field.width && field.positionAt(x, y) < target)
                ++x
            return {x: position < 0 ? x + 3 : x, y: y}
        }
        const start = point(data.at)
        if (data.dragTo === undefined) {
            mouseClick(field, start.x, start.y)
            compare(field.cursorPosition, data.at < 0 ? field.length : data.at)
        } else {
            const end = point(data.dragTo)
            mousePress(field, start.x, start.y)
            mouseMove(field, (start.x + end.x) / 2, end.y, -1, Qt.LeftButton)
            mouseMove(field, end.x, end.y, -1, Qt.LeftButton)
            mouseRelease(field, end.x, end.y)
        }
        if (data.shiftAt !== undefined) {
            const end = point(data.shiftAt)
            mouseClick(field, end.x, end.y, Qt.LeftButton, Qt.ShiftModifier)
        }
        if (data.type !== undefined) {
            harness.keys(window, data.type)
            compare(field.text, data.text)
        }
        if (data.selected !== undefined)
            compare(field.selectedText, data.selected)
    }
}
