import QtQuick
import QtTest

// Every page of both kinds of build, light and dark, saved for a person to
// look at; each picture is checked for the page's own heading first.
SettingsTestCase {
    name: "Screenshots"

    function themes() { return [{name: "light", dark: false}, {name: "dark", dark: true}] }

    function test_ordinary_build_pages_data() {
        return [
            {tag: "ai-ollama", page: 0, expect: "✓ Server connected", setup: () => {
                harness.setSetting("provider", "ollama")
                harness.setSetting("ollamaURL", harness.ollamaServer(["gemma3:12b", "llama3.2:3b", "qwen2.5:7b"]))
            }},
            {tag: "ai-gemini", page: 0, expect: "✓ Gemini connected", setup: () => {
                harness.cloudAnswers(200)
                harness.setSetting("provider", "gemini")
                harness.setSetting("geminiKey", "AIza-test-key-123")
            }},
            {tag: "ai-grok", page: 0, expect: "Enter an API key", setup: () => harness.setSetting("provider", "grok")},
            {tag: "ai-account-signed-out", page: 0, expect: "Sign in with your Varnelo account", setup: () => {
                harness.setSetting("provider", "account")
                harness.setSetting("accountURL", harness.accountURL())
                harness.setSetting("accountEmail", "rina@example.com")
            }},
            {tag: "ai-account-signed-in", page: 0, expect: "✓ Connected", setup: () => {
                harness.setSetting("provider", "account")
                harness.setSetting("accountURL", harness.accountURL())
                harness.signIn("rina@example.com")
            }},
            {tag: "general", page: 2, tall: true, expect: "Show meanings in", setup: () => {}},
            {tag: "help", page: 3, tall: true, expect: "⌘⌘ does nothing?", setup: () => {}},
            {tag: "help-permitted", page: 3, tall: true, expect: "Accessibility permission is on", setup: () => harness.setTrusted(true)},
        ]
    }
    function test_ordinary_build_pages(data) {
        for (const theme of themes()) {
            harness.reset(false)
            harness.setDark(theme.dark)
            data.setup()
            // The long pages are drawn whole.
            const content = openSettings(data.page, true, data.tall === true)
            tryVerify(() => shows(content, data.expect), waitMs, "the page shows " + data.expect)
            save(content, "settings-" + data.tag + "-" + theme.name)
        }
    }

    function test_account_only_build_pages_data() {
        return [
            {tag: "account", page: 0, expect: "Rina Akter", signedIn: true},
            {tag: "account-loading", page: 0, expect: "Sign out of Varnelo on this Mac", signedIn: true, slow: true},
            {tag: "billing", page: 1, expect: "Payments", signedIn: true},
            {tag: "billing-loading", page: 1, expect: "Loading…", signedIn: true, slow: true},
            {tag: "general", page: 2, expect: "Output languages", signedIn: true},
            {tag: "help", page: 3, expect: "Write with Varnelo", signedIn: true},
        ]
    }
    function test_account_only_build_pages(data) {
        for (const theme of themes()) {
            harness.reset(true)
            harness.setDark(theme.dark)
            harness.signIn("rina@example.com")
            if (data.slow) {
                harness.answerNext("api/v1/me", 200, "{}", 5000)
                harness.answerNext("api/v1/billing", 200, "{}", 5000)
            }
            const content = openSettings(data.page)
            tryVerify(() => shows(content, data.expect), waitMs, "the page shows " + data.expect)
            if (data.page === 0 && !data.slow)
                tryVerify(() => content.controller.currentView.hasAccountInfo, waitMs)
            save(content, "account-only-" + data.tag + "-" + theme.name)
        }
    }

    function test_sign_in_window_data() {
        return [
            {tag: "address", expect: "Sign in to Varnelo"},
            {tag: "waiting", expect: "Waiting for you to click the link…"},
            {tag: "error", expect: "Check your email"},
            {tag: "signed-in", expect: "You're signed in"},
        ]
    }
    function test_sign_in_window(data) {
        for (const theme of themes()) {
            harness.reset(true)
            harness.setDark(theme.dark)
            harness.setSetting("accountEmail", "rina@example.com")
            harness.setLinkPolls(data.tag === "signed-in" ? 0 : 1000)
            const view = openSignIn()
            if (data.tag !== "address") {
                mouseClick(child(view, "sendButton"))
                tryVerify(() => view.model.codeSent, waitMs)
            }
            if (data.tag === "error") {
                view.model.code = "111111"
                tryVerify(() => view.model.isError, waitMs)
            }
            if (data.tag === "signed-in")
                tryVerify(() => view.model.linkSignedIn, waitMs)
            tryVerify(() => shows(view, data.expect), waitMs, "the view shows " + data.expect)
            save(view, "sign-in-" + data.tag + "-" + theme.name)
        }
    }
}
