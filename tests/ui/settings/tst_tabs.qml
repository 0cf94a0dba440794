import QtQuick
import QtTest

SettingsTestCase {
    name: "SettingsTabs"

    function test_first_opening_selects_the_first_tab_data() {
        return [
            {tag: "ordinary build", accountOnly: false, labels: ["AI", "General", "Help"], title: "AI"},
            {tag: "account-only build", accountOnly: true, labels: ["Account", "Billing", "General", "Help"],
             title: "Account", height: 470},
        ]
    }
    function test_first_opening_selects_the_first_tab(data) {
        harness.reset(data.accountOnly)
        const content = openSettings()
        const controller = content.controller
        compare(controller.tabs.map(tab => tab.label), data.labels)
        compare(controller.currentIndex, 0)
        compare(controller.title, data.title)
        compare(controller.pageSize.width, 500)
        // The AI page is as tall as its sections (see tst_windows); the others are fixed.
        if (data.height === undefined)
            tryVerify(() => controller.contentHeight > 0 && controller.pageSize.height === controller.contentHeight)
        else
            compare(controller.pageSize.height, data.height)
        for (const label of data.labels)
            verify(child(content, "tab_" + label).visible)
    }

    function test_stored_tab_data() {
        return [
            {tag: "stored general", accountOnly: false, stored: 2, explicit: -1, title: "General"},
            {tag: "stored help", accountOnly: false, stored: 3, explicit: -1, title: "Help"},
            {tag: "billing stored, no billing tab", accountOnly: false, stored: 1, explicit: -1, title: "AI"},
            {tag: "unknown number", accountOnly: false, stored: 42, explicit: -1, title: "AI"},
            {tag: "billing in account-only", accountOnly: true, stored: 1, explicit: -1, title: "Billing"},
            {tag: "explicit help beats stored", accountOnly: false, stored: 2, explicit: 3, title: "Help"},
            {tag: "explicit help, account-only", accountOnly: true, stored: 1, explicit: 3, title: "Help"},
        ]
    }
    function test_stored_tab(data) {
        harness.reset(data.accountOnly)
        harness.setSetting("settingsTab", data.stored)
        const content = openSettings(data.explicit)
        compare(content.controller.title, data.title)
        // Opening does not change what is remembered.
        compare(harness.setting("settingsTab"), data.stored)
    }

    function test_clicking_a_tab_remembers_it_and_sizes_the_page() {
        const content = openSettings()
        const controller = content.controller
        mouseClick(child(content, "tab_General"))
        compare(controller.title, "General")
        compare(harness.setting("settingsTab"), 2)
        compare(content.height, 560 + 58)
        mouseClick(child(content, "tab_Help"))
        compare(controller.title, "Help")
        compare(harness.setting("settingsTab"), 3)
        compare(content.height, 580 + 58)
        mouseClick(child(content, "tab_AI"))
        compare(harness.setting("settingsTab"), 0)
        tryVerify(() => controller.contentHeight > 0 && content.height === controller.contentHeight + 58)

        // The next opening without a page comes back to the last tab.
        harness.setSetting("settingsTab", 3)
        const again = openSettings()
        compare(again.controller.title, "Help")
    }

    // Each page's icons (the toolbar's, the help page's, the permission's
    // check) are found and drawn.
    function test_every_symbol_is_drawn_data() {
        return [
            {tag: "ordinary build", accountOnly: false, pages: [0, 2, 3],
             expected: ["cpu", "gearshape", "questionmark.circle", "pencil", "bubble.left.and.bubble.right",
                        "textformat", "menubar.rectangle", "escape", "exclamationmark.triangle",
                        "checkmark.circle.fill"]},
            {tag: "account-only build", accountOnly: true, pages: [0, 1, 2, 3],
             expected: ["person.crop.circle", "creditcard", "gearshape", "questionmark.circle", "pencil"]},
        ]
    }
    function test_every_symbol_is_drawn(data) {
        harness.reset(data.accountOnly)
        harness.setTrusted(true)
        let seen = []
        for (const page of data.pages) {
            const content = openSettings(page, true, true)
            for (const symbol of symbols(content)) {
                compare(symbol.status, Image.Ready, symbol.symbol)
                verify(symbol.paintedWidth > 0, symbol.symbol)
                seen.push(symbol.symbol)
            }
        }
        for (const name of data.expected)
            verify(seen.indexOf(name) >= 0, name + " among " + seen)
    }

    function test_each_tab_keeps_its_own_copy() {
        harness.setSetting("grokModel", "grok-before")
        const content = openSettings()
        const controller = content.controller
        const ai = controller.currentView
        ai.grokModel = "  grok-typed\t"
        // Trimmed of spaces and tabs when stored; the field keeps what was typed.
        compare(harness.setting("grokModel"), "grok-typed")
        compare(ai.grokModel, "  grok-typed\t")
        mouseClick(child(content, "tab_General"))
        compare(controller.currentView.grokModel, "grok-before")
    }
}
