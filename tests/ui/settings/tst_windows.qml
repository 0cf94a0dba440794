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
        compare(window.height, 440 + 58)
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
}
