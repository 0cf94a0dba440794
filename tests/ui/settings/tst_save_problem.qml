import QtQuick
import QtTest

// A change the settings store cannot keep (a folder stands where the file
// belongs) is said above the page, the control shows what is kept, and the
// sentence goes once a later change is kept.
SettingsTestCase {
    name: "SaveProblem"

    function sentence() {
        return harness.brokenSettingsSentence()
    }

    function problemShown(content) {
        const line = child(content, "saveProblemText")
        return child(content, "saveProblem").visible && line.visible ? line.text : ""
    }

    function pick(picker, key) {
        picker.forceActiveFocus()
        keyClick(key)
    }

    function test_a_change_not_kept_is_said_data() {
        return [
            {tag: "restore clipboard", page: 2, key: "restoreClipboard", kept: true, changed: false,
             setup: () => harness.setSetting("restoreClipboard", true),
             act: content => mouseClick(child(content, "restoreClipboardSwitch")),
             shows: (content, value) => child(content, "restoreClipboardSwitch").checked === value},
            {tag: "output language", page: 2, key: "enabledLanguages", kept: ["en"], changed: ["en", "fr"],
             setup: () => harness.setSetting("enabledLanguages", ["en"]),
             act: content => mouseClick(child(content, "language_fr")),
             shows: (content, value) => child(content, "language_fr").checked === value.includes("fr")},
            {tag: "explanation language", page: 2, key: "explainLanguage", kept: "bn", changed: "en",
             setup: () => harness.setSetting("explainLanguage", "bn"),
             act: content => pick(child(content, "explainPicker"), Qt.Key_Up),
             shows: (content, value) => child(content, "explainPicker").currentValue === value},
            {tag: "backend", page: 0, key: "provider", kept: "ollama", changed: "gemini",
             setup: () => harness.setSetting("provider", "ollama"),
             act: content => pick(child(content, "providerPicker"), Qt.Key_Down),
             shows: (content, value) => child(content, "providerPicker").currentValue === value
                                        && child(content, "serverURLField").visible === (value === "ollama")},
            {tag: "gemini model", page: 0, key: "geminiModel", kept: "gemini-3.5-flash-lite", changed: "gemini-3.8-flash",
             setup: () => { harness.setSetting("provider", "gemini"); harness.setSetting("geminiModel", "gemini-3.5-flash-lite") },
             act: content => pick(child(content, "geminiModelPicker"), Qt.Key_Down),
             shows: (content, value) => child(content, "geminiModelPicker").displayText === value},
            // Typed text stays as typed; the line says it is not kept.
            {tag: "grok model", page: 0, key: "grokModel", kept: "grok-4", changed: "grok-4xx", typed: "grok-4x",
             setup: () => { harness.setSetting("provider", "grok"); harness.setSetting("grokModel", "grok-4") },
             act: content => { const field = child(content, "grokModelField"); field.forceActiveFocus()
                               field.cursorPosition = field.length; keyClick("x") },
             shows: (content, value) => child(content, "grokModelField").text === value},
        ]
    }
    function test_a_change_not_kept_is_said(data) {
        if (data.setup)
            data.setup()
        const content = openSettings(data.page, true, data.page === 2)
        verify(!child(content, "saveProblem").visible)

        harness.breakSettingsFile()
        data.act(content)
        tryCompare(child(content, "saveProblemText"), "text", sentence())
        verify(child(content, "saveProblem").visible)
        verify(data.shows(content, data.typed === undefined ? data.kept : data.typed),
               "the control shows the kept value, or the text as typed")
        waitForRendering(content)
        const line = child(content, "saveProblemText")
        verify(line.lineCount >= 2 && line.height >= line.implicitHeight - 1, "the sentence wraps and shows whole")
        harness.mendSettingsFile()
        compare(harness.setting(data.key), data.kept)

        // The same change again, now kept: the line goes.
        data.act(content)
        tryCompare(child(content, "saveProblem"), "visible", false)
        compare(harness.setting(data.key), data.changed)
        verify(data.shows(content, data.changed), "the control shows the new value")
    }

    function test_an_address_not_kept_is_not_checked() {
        harness.setSetting("provider", "ollama")
        harness.setSetting("ollamaURL", harness.ollamaServer(["gemma3:12b"]))
        const content = openSettings(0)
        tryCompare(child(content, "connectionRow"), "label", "✓ Server connected", waitMs)
        const field = child(content, "serverURLField")
        typeInto(field, harness.deadAddress())
        harness.breakSettingsFile()
        pressReturn(field)
        tryCompare(child(content, "saveProblemText"), "text", sentence())
        // The stored server was not asked in place of the typed one.
        compare(child(content, "connectionRow").label, "✓ Server connected")
        harness.mendSettingsFile()
        pressReturn(field)
        tryCompare(child(content, "saveProblem"), "visible", false)
        tryCompare(child(content, "connectionRow"), "label",
                   "Ollama isn't running. Start it with `systemctl start ollama`, or run `ollama serve` in a terminal.", waitMs)
    }

    function test_screenshots_data() {
        return [{tag: "ai", page: 0}, {tag: "general", page: 2}]
    }
    function test_screenshots(data) {
        for (const theme of [{name: "light", dark: false}, {name: "dark", dark: true}]) {
            harness.reset(false)
            harness.setDark(theme.dark)
            harness.setSetting("provider", "ollama")
            harness.setSetting("ollamaURL", harness.ollamaServer(["gemma3:12b", "llama3.2:3b"]))
            const content = openSettings(data.page)
            if (data.page === 0)
                tryCompare(child(content, "connectionRow"), "label", "✓ Server connected", waitMs)
            harness.breakSettingsFile()
            if (data.page === 0)
                pick(child(content, "providerPicker"), Qt.Key_Down)
            else
                pick(child(content, "explainPicker"), Qt.Key_Up)
            tryCompare(child(content, "saveProblemText"), "text", sentence())
            save(content, "settings-save-problem-" + data.tag + "-" + theme.name)
            harness.mendSettingsFile()
            content.destroy()
            wait(0)
        }
    }
}
