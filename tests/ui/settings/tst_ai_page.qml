import QtQuick
import QtTest

// The AI page of ordinary builds: its sections per backend and every line
// the connection check can report.
SettingsTestCase {
    name: "AIPage"

    function statusFor(content) {
        return child(content, "connectionRow").label
    }

    function test_connection_status_data() {
        return [
            {tag: "ollama with models", provider: "ollama", expect: "✓ Server connected", setup: () =>
                harness.setSetting("ollamaURL", harness.ollamaServer(["gemma3:12b", "llama3.2:3b"]))},
            {tag: "ollama without models", provider: "ollama",
             expect: "No models installed. Run `ollama pull gemma3:12b`", setup: () =>
                harness.setSetting("ollamaURL", harness.ollamaServer([]))},
            {tag: "ollama not running", provider: "ollama",
             expect: "Ollama isn't running. Start it with `systemctl start ollama`, or run `ollama serve` in a terminal.", setup: () =>
                harness.setSetting("ollamaURL", harness.deadAddress())},
            {tag: "gemini without key", provider: "gemini", expect: "Enter an API key", requests: 0, setup: () =>
                harness.cloudAnswers(200)},
            {tag: "gemini answers", provider: "gemini", expect: "✓ Gemini connected", requests: 1, setup: () => {
                harness.cloudAnswers(200); harness.setSetting("geminiKey", "AIza-good") }},
            {tag: "gemini refuses", provider: "gemini", expect: "Check the key or your internet connection", setup: () => {
                harness.cloudAnswers(400); harness.setSetting("geminiKey", "AIza-bad") }},
            {tag: "grok without key", provider: "grok", expect: "Enter an API key", requests: 0, setup: () =>
                harness.cloudAnswers(200)},
            {tag: "grok answers", provider: "grok", expect: "✓ Grok connected", requests: 1, setup: () => {
                harness.cloudAnswers(200); harness.setSetting("grokKey", "xai-good") }},
            {tag: "grok refuses", provider: "grok", expect: "Check the key, credits or internet connection", setup: () => {
                harness.cloudAnswers(403); harness.setSetting("grokKey", "xai-bad") }},
            {tag: "account without website", provider: "account", expect: "Enter the website address and sign in",
             setup: () => {}},
            {tag: "account signed out", provider: "account", expect: "Sign in with your Varnelo account", setup: () =>
                harness.setSetting("accountURL", harness.accountURL())},
            {tag: "account signed in", provider: "account", expect: "✓ Connected", setup: () => {
                harness.setSetting("accountURL", harness.accountURL()); harness.signIn("rina@example.com") }},
            {tag: "account token rejected", provider: "account", expect: "Sign in again", setup: () => {
                harness.setSetting("accountURL", harness.accountURL())
                harness.setSetting("accountEmail", "rina@example.com")
                harness.setSetting("accountToken", "vt-revoked") }},
            {tag: "account service failing", provider: "account", expect: "The service is down for maintenance.", setup: () => {
                harness.setSetting("accountURL", harness.accountURL()); harness.signIn("rina@example.com")
                harness.answerNext("api/v1/me", 503, '{"error":{"message":"The service is down for maintenance."}}') }},
        ]
    }
    function test_connection_status(data) {
        harness.setSetting("provider", data.provider)
        data.setup()
        const content = openSettings(0)
        tryCompare(child(content, "connectionRow"), "label", data.expect, waitMs)
        if (data.requests !== undefined)
            compare(harness.cloudRequests(), data.requests)
    }

    function test_check_button_runs_the_check_again() {
        harness.setSetting("provider", "gemini")
        harness.cloudAnswers(200)
        const content = openSettings(0)
        tryCompare(child(content, "connectionRow"), "label", "Enter an API key", waitMs)
        harness.storeSecret("geminiKey", "AIza-now")
        mouseClick(child(content, "checkButton"))
        tryCompare(child(content, "connectionRow"), "label", "✓ Gemini connected", waitMs)
        verify(harness.cloudRequestCarries("AIza-now"))
    }

    function test_ollama_model_picker() {
        harness.setSetting("provider", "ollama")
        harness.setSetting("model", "mistral:7b")
        harness.setSetting("ollamaURL", harness.ollamaServer(["gemma3:12b", "llama3.2:3b"]))
        const content = openSettings(0)
        const picker = child(content, "modelPicker")
        tryVerify(() => picker.visible, waitMs)
        verify(!child(content, "modelField").visible)
        // The stored model the server does not list stays, as the last choice, selected.
        compare(picker.model, ["gemma3:12b", "llama3.2:3b", "mistral:7b"])
        compare(picker.displayText, "mistral:7b")
        picker.forceActiveFocus()
        keyClick(Qt.Key_Up)
        compare(harness.setting("model"), "llama3.2:3b")
        compare(picker.model, ["gemma3:12b", "llama3.2:3b"])
        compare(child(content, "providerPicker").displayText, "Office server (llama3.2:3b)")
    }

    function test_no_models_turns_the_picker_into_a_field() {
        harness.setSetting("provider", "ollama")
        const withModels = harness.ollamaServer(["gemma3:12b"])
        harness.setSetting("ollamaURL", withModels)
        const content = openSettings(0)
        tryVerify(() => child(content, "modelPicker").visible, waitMs)
        const field = child(content, "serverURLField")
        typeInto(field, harness.ollamaServer([]))
        pressReturn(field)
        tryVerify(() => child(content, "modelField").visible, waitMs)
        verify(!child(content, "modelPicker").visible)
        compare(harness.setting("ollamaURL"), field.text)
        compare(child(content, "connectionRow").label, "No models installed. Run `ollama pull gemma3:12b`")
    }

    function test_switching_to_gemini_without_key() {
        harness.setSetting("provider", "ollama")
        harness.setSetting("ollamaURL", harness.ollamaServer(["gemma3:12b"]))
        const content = openSettings(0)
        tryCompare(child(content, "connectionRow"), "label", "✓ Server connected", waitMs)
        const picker = child(content, "providerPicker")
        picker.forceActiveFocus()
        keyClick(Qt.Key_Down)
        compare(harness.setting("provider"), "gemini")
        tryCompare(child(content, "connectionRow"), "label", "Enter an API key", waitMs)
        verify(child(content, "geminiKeyField").visible)
        verify(!child(content, "serverURLField").visible)
    }

    function test_gemini_model_from_the_menu_is_kept() {
        harness.setSetting("provider", "gemini")
        harness.setSetting("geminiModel", "gemini-2.0-pro")
        const content = openSettings(0)
        const picker = child(content, "geminiModelPicker")
        compare(picker.model, ["gemini-3.5-flash-lite", "gemini-3.8-flash", "gemini-2.0-pro"])
        compare(picker.displayText, "gemini-2.0-pro")
        picker.forceActiveFocus()
        keyClick(Qt.Key_Up)
        compare(harness.setting("geminiModel"), "gemini-3.8-flash")
    }

    // A kept key never comes back into its field, where anything that reads
    // the window (an accessibility client included) could take it: the field
    // stays empty and says where the key is kept.
    function test_key_fields_never_hold_the_stored_key_data() {
        return [
            {tag: "gemini in the keyring", provider: "gemini", key: "geminiKey", field: "geminiKeyField", keyring: true,
             placeholder: "Stored in the desktop keyring — type to replace"},
            {tag: "grok in the keyring", provider: "grok", key: "grokKey", field: "grokKeyField", keyring: true,
             placeholder: "Stored in the desktop keyring — type to replace"},
            {tag: "gemini in the settings file", provider: "gemini", key: "geminiKey", field: "geminiKeyField",
             keyring: false, placeholder: "Stored in the settings file — type to replace"},
        ]
    }
    function test_key_fields_never_hold_the_stored_key(data) {
        if (data.keyring)
            verify(harness.useKeyring(), "a keyring to keep the key in")
        harness.setSetting("provider", data.provider)
        verify(harness.storeSecret(data.key, "secret-key-1234567890"))
        const content = openSettings(0)
        const field = child(content, data.field)
        compare(field.echoMode, TextInput.Password)
        compare(field.text, "")
        compare(field.placeholderText, data.placeholder)
        // A typed key replaces it, trimmed, and leaves the field empty again.
        typeInto(field, "  new-key ")
        pressReturn(field)
        tryCompare(field, "text", "", waitMs)
        compare(data.keyring ? harness.keyringValue(data.key) : harness.setting(data.key), "new-key")
        compare(field.placeholderText, data.placeholder)
        // Return in the emptied field removes the key.
        typeInto(field, "x")
        typeInto(field, "")
        pressReturn(field)
        tryCompare(field, "placeholderText", "", waitMs)
        compare(data.keyring ? harness.keyringValue(data.key) : harness.setting(data.key), undefined)
    }

    // Typing writes nothing; the key is written once, when the user is done
    // with it, and a check runs with what was typed.
    function test_a_typed_key_is_written_once_data() {
        return [
            {tag: "Return", done: (window, key) => harness.keys(window, key, Qt.Key_Return)},
            {tag: "leaving the field", done: (window, key) => harness.keys(window, key, Qt.Key_Tab)},
            {tag: "closing the window", done: (window, key) => { harness.keys(window, key); window.close() }},
            {tag: "Check Connection", check: true, done: (window, key) => {
                harness.keys(window, key); mouseClick(findChild(window.contentItem, "checkButton")) }},
        ]
    }
    function test_a_typed_key_is_written_once(data) {
        verify(harness.useKeyring(), "a keyring to keep the key in")
        harness.setSetting("provider", "gemini")
        harness.cloudAnswers(200)
        const window = harness.openSettingsWindow(0)
        tryVerify(() => window.visible && window.active, waitMs)
        const status = findChild(window.contentItem, "connectionRow")
        tryCompare(status, "label", "Enter an API key", waitMs)
        const field = findChild(window.contentItem, "geminiKeyField")
        field.forceActiveFocus()
        const key = "AIza-typed-0123456"
        data.done(window, key)
        tryVerify(() => harness.keyringValue("geminiKey") === key, waitMs, "the keyring holds the typed key")
        tryCompare(field, "placeholderText", "Stored in the desktop keyring — type to replace", waitMs)
        compare(field.text, "")
        compare(harness.keyringWrites(), 1)
        if (data.check) {
            tryCompare(status, "label", "✓ Gemini connected", waitMs)
            verify(harness.cloudRequestCarries(key))
        }
    }

    // A key the store could not keep is not shown as kept: the field shows
    // what is kept, and the status line says why.
    function test_a_key_not_kept_leaves_the_field_as_it_was() {
        harness.setSetting("provider", "grok")
        verify(harness.storeSecret("grokKey", "xai-old"))
        const content = openSettings(0)
        const field = child(content, "grokKeyField")
        harness.breakSettingsFile()
        typeInto(field, "xai-new")
        pressReturn(field)
        tryCompare(child(content, "connectionRow"), "label", harness.brokenSettingsSentence(), waitMs)
        compare(field.text, "")
        compare(field.placeholderText, "Stored in the settings file — type to replace")
        harness.mendSettingsFile()
        compare(harness.setting("grokKey"), "xai-old")
    }

    function test_grok_model_is_stored_without_surrounding_spaces() {
        harness.setSetting("provider", "grok")
        const content = openSettings(0)
        typeInto(child(content, "grokModelField"), " grok-4 ")
        compare(harness.setting("grokModel"), "grok-4")
        verify(shows(content, "Text is sent to xAI. Requires credits on your account (console.x.ai)."))
    }

    function test_captions_data() {
        return [
            {tag: "ollama", provider: "ollama", caption: "Your text stays on the office server."},
            {tag: "gemini", provider: "gemini",
             caption: "Text is sent to Google. On the free tier, Google may use it to improve its products, and requests per minute are limited."},
            {tag: "account", provider: "account",
             caption: "Your text goes through the Varnelo server to the AI and isn't stored."},
        ]
    }
    function test_captions(data) {
        harness.setSetting("provider", data.provider)
        harness.setSetting("ollamaURL", harness.deadAddress())
        const content = openSettings(0)
        verify(shows(content, data.caption))
        const picker = child(content, "providerPicker")
        compare(picker.model.map(option => option.label), ["Office server (gemma3:12b)", "Google Gemini (internet)",
                                                          "xAI Grok (paid credits)", "Varnelo account (your plan)"])
    }
}
