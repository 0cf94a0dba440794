import QtQuick
import QtTest

// The General page: explanation language, clipboard, output languages,
// launch at login, version and updates.
SettingsTestCase {
    name: "GeneralPage"

    function test_sections_and_strings() {
        const content = openSettings(2, true, true)
        for (const text of ["Show meanings in",
                            "When you select a message someone sent you, Varnelo explains it in this language.",
                            "Pasting", "Restore the clipboard after pasting",
                            "Varnelo pastes by copying the text first. When this is on, whatever you had copied comes back right after.",
                            "Output languages",
                            "These appear in the panel's language menu. Type in any language and Varnelo understands it.",
                            "Version", "1.4.2", "Updates", "Check Now…"])
            verify(shows(content, text), text)
        compare(child(content, "explainPicker").displayText, "বাংলা")
    }

    function test_explanation_language_is_stored() {
        const content = openSettings(2, true, true)
        const picker = child(content, "explainPicker")
        picker.forceActiveFocus()
        keyClick(Qt.Key_Up)
        compare(harness.setting("explainLanguage"), "en")
        compare(picker.displayText, "English")
    }

    function test_restore_clipboard_is_stored() {
        const content = openSettings(2, true, true)
        const toggle = child(content, "restoreClipboardSwitch")
        verify(toggle.checked)
        mouseClick(toggle)
        compare(harness.setting("restoreClipboard"), false)
        mouseClick(toggle)
        compare(harness.setting("restoreClipboard"), true)
    }

    function test_last_language_stays_on() {
        harness.setSetting("enabledLanguages", ["en"])
        const content = openSettings(2, true, true)
        const english = child(content, "language_en")
        verify(english.checked)
        mouseClick(english)
        tryVerify(() => child(content, "language_en").checked)
        compare(harness.setting("enabledLanguages"), ["en"])
    }

    function test_languages_are_stored_in_table_order() {
        harness.setSetting("enabledLanguages", ["en"])
        const content = openSettings(2, true, true)
        for (const id of ["ja", "bn", "fr"])
            mouseClick(child(content, "language_" + id))
        compare(harness.setting("enabledLanguages"), ["en", "bn", "fr", "ja"])
        mouseClick(child(content, "language_en"))
        compare(harness.setting("enabledLanguages"), ["bn", "fr", "ja"])
    }

    function test_launch_at_login() {
        const content = openSettings(2, true, true)
        const toggle = child(content, "launchAtLoginSwitch")
        verify(!toggle.checked)
        mouseClick(toggle)
        verify(harness.loginItemEnabled())
        verify(toggle.checked)
        mouseClick(toggle)
        verify(!harness.loginItemEnabled())
        verify(!toggle.checked)
        // A refusal leaves the switch showing the real state.
        harness.refuseLoginItem("Approve Varnelo in the desktop's startup settings.")
        mouseClick(toggle)
        tryVerify(() => !toggle.checked)
        verify(!harness.loginItemEnabled())
    }

    // A build with an update feed only announces a newer version; any other
    // copy comes from the package manager. Either way "Check Now…" asks.
    function test_updates_row_data() {
        return [
            {tag: "update feed", feed: true,
             detail: "Varnelo checks once a day and tells you when a newer version is out, with a link to its download page."},
            {tag: "package manager", feed: false, detail: "Your package manager keeps Varnelo up to date."},
        ]
    }
    function test_updates_row(data) {
        harness.setUpdateFeed(data.feed)
        const content = openSettings(2, true, true)
        compare(child(content, "updatesRow").detail, data.detail)
        verify(!shows(content, "Varnelo checks once a day and installs new versions for you."))
        mouseClick(child(content, "checkNowButton"))
        compare(harness.updateChecks(), 1)
    }
}
