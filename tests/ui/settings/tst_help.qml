import QtQuick
import QtTest

// The Help page: the guide, the live permission state and its fixes.
SettingsTestCase {
    name: "HelpView"

    function test_guide_texts() {
        const content = openSettings(3, true, true)
        for (const text of ["Write with Varnelo", "Click in any text box: a chat, an email or a document.",
                            "Tap ⌘ (Command) twice quickly. The Varnelo panel opens.",
                            "Type what you want to say in Banglish, Bangla or English, then press Return.",
                            "Press ⌘ + Return (or click Use) to paste the result into the text box.",
                            "More", "Rewrite your text", "Understand and reply", "Tone and language",
                            "Good to know", "Find Varnelo in the menu bar", "Close the panel", "⚠︎ in the menu bar",
                            "The AI can't be reached. Check your internet connection.",
                            "Help", "Step-by-step help with pictures on the Varnelo website.", "Full guide"])
            verify(shows(content, text), text)
    }

    // A Linux desktop: Control is the hotkey, the icon is in the tray, and with
    // no permission entry to reset there is no Reset row.
    function test_guide_on_a_control_key_desktop() {
        harness.useControlKeyDesktop()
        const content = openSettings(3, true, true)
        for (const text of ["Tap Ctrl (Control) twice quickly. The Varnelo panel opens.",
                            "Press Ctrl + Return (or click Use) to paste the result into the text box.",
                            "Select your own text and tap Ctrl Ctrl. Use replaces the selection with the new text.",
                            "Find Varnelo in the tray", "⚠︎ in the tray", "Ctrl Ctrl does nothing?",
                            "Press Esc from any app, or click Cancel. Tap Ctrl Ctrl again to bring the open panel back."])
            verify(shows(content, text), text)
        for (const word of ["⌘", "menu bar", "System Settings", "Dock"])
            verify(!texts(content).some(text => text.includes(word)), word)
        verify(child(content, "permissionOpenRow").visible)
        verify(!child(content, "permissionResetRow").visible)
    }

    function test_permission_state_follows_within_a_second() {
        const content = openSettings(3)
        verify(child(content, "permissionOpenRow").visible)
        verify(child(content, "permissionResetRow").visible)
        verify(!child(content, "permissionOn").visible)
        harness.setTrusted(true)
        tryVerify(() => child(content, "permissionOn").visible, 3000)
        verify(!child(content, "permissionOpenRow").visible)
        verify(!child(content, "permissionResetRow").visible)
        verify(shows(content, "Accessibility permission is on"))
    }

    function test_the_watch_stops_when_the_page_is_left() {
        const content = openSettings(3)
        const help = content.controller.help
        verify(help.active)
        mouseClick(child(content, "tab_General"))
        verify(!help.active)
        harness.setTrusted(true)
        wait(1500)
        verify(!help.trusted)
    }

    function test_fixes_data() {
        return [
            {tag: "open settings", button: "openSettingsButton", log: ["request", "pane"]},
            {tag: "reset", button: "resetButton", log: ["reset org.varnelo.Varnelo", "request", "pane"]},
        ]
    }
    function test_fixes(data) {
        const content = openSettings(3, true, true)
        mouseClick(child(content, data.button))
        compare(harness.trustLog(), data.log)
    }

    function test_full_guide_address_data() {
        return [
            {tag: "no address", url: null, opened: "https://varnelo.app/guide"},
            {tag: "trailing slash", url: "https://example.org/varnelo/", opened: "https://example.org/varnelo/guide"},
            {tag: "no trailing slash", url: "https://example.org", opened: "https://example.org/guide"},
            {tag: "not a web address", url: "file:///etc", opened: "https://varnelo.app/guide"},
        ]
    }
    function test_full_guide_address(data) {
        if (data.url)
            harness.setSetting("accountURL", data.url)
        const content = openSettings(3, true, true)
        mouseClick(child(content, "guideButton"))
        compare(harness.openedURLs(), [data.opened])
    }
}
