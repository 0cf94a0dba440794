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
             expect: "Ollama isn't running. Start the Ollama app, or run `ollama serve` in Terminal.", setup: () =>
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
        content.controller.currentView.geminiKey = "AIza-now"
        compare(harness.setting("geminiKey"), "AIza-now")
        mouseClick(child(content, "checkButton"))
        tryCompare(child(content, "connectionRow"), "label", "✓ Gemini connected", waitMs)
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

    function test_key_fields_never_show_the_key_data() {
        return [
            {tag: "gemini", provider: "gemini", key: "geminiKey", field: "geminiKeyField"},
            {tag: "grok", provider: "grok", key: "grokKey", field: "grokKeyField"},
        ]
    }
    function test_key_fields_never_show_the_key(data) {
        harness.setSetting("provider", data.provider)
        harness.setSetting(data.key, "secret-key-1234567890")
        const content = openSettings(0)
        const field = child(content, data.field)
        compare(field.echoMode, TextInput.Password)
        verify(field.displayText.indexOf("secret") < 0)
        verify(field.displayText.indexOf("7890") < 0)
        // Typed keys are stored trimmed; emptying the field removes the key.
        typeInto(field, "  new-key ")
        compare(harness.setting(data.key), "new-key")
        typeInto(field, "")
        compare(harness.setting(data.key), undefined)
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
