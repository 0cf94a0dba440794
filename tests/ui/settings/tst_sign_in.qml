import QtQuick
import QtTest

// The sign-in window's content against the loopback account service.
SettingsTestCase {
    name: "SignIn"
    accountOnlyBuild: true

    function test_address_rule_data() {
        return [
            {tag: "no at sign", address: "rina.example.com", ok: false},
            {tag: "no dot after the at sign", address: "rina@example", ok: false},
            {tag: "dot after the at sign", address: "rina@example.com", ok: true},
            {tag: "ends with at, dot before", address: "rina.akter@", ok: true},
            {tag: "spaces around", address: "  rina@example.com  ", ok: true},
            {tag: "only an at sign", address: "@", ok: false},
        ]
    }
    function test_address_rule(data) {
        const view = openSignIn()
        const field = child(view, "emailField")
        verify(field.activeFocus)
        typeInto(field, data.address)
        compare(child(view, "sendButton").enabled, data.ok)
    }

    function test_continue_enables_once_a_dot_follows() {
        const view = openSignIn()
        typeInto(child(view, "emailField"), "rina@example")
        verify(!child(view, "sendButton").enabled)
        keyClick(".")
        keyClick("c")
        verify(child(view, "sendButton").enabled)
    }

    function test_send_failure_then_success() {
        const view = openSignIn()
        typeInto(child(view, "emailField"), "rina@example.com")
        harness.answerNext("api/v1/auth/start", 429, '{"error":{"message":"Too many emails. Try again in a minute."}}')
        mouseClick(child(view, "sendButton"))
        tryCompare(child(view, "message"), "text", "Too many emails. Try again in a minute.", waitMs)
        verify(view.model.isError)
        verify(child(view, "emailField").visible)
        compare(child(view, "title").text, "Sign in to Varnelo")

        pressReturn(child(view, "emailField"))
        tryCompare(child(view, "title"), "text", "Check your email", waitMs)
        verify(!child(view, "message").visible)
        compare(child(view, "subtitle").text,
                "Click the sign-in link we sent to rina@example.com, or type the 6-digit code from the email.")
        verify(child(view, "codeField").activeFocus)
        verify(child(view, "waitingRow").visible)
        verify(!child(view, "verifyButton").enabled)
    }

    function test_code_filter_data() {
        return [
            {tag: "spaces", typed: "123 456", sent: "123456"},
            {tag: "dashes", typed: "12-34-56", sent: "123456"},
            {tag: "eight digits", typed: "12345678", sent: "123456"},
        ]
    }
    function test_code_filter(data) {
        harness.setSetting("accountEmail", "rina@example.com")
        harness.setLinkPolls(1000)
        const view = openSignIn()
        mouseClick(child(view, "sendButton"))
        tryVerify(() => view.model.codeSent, waitMs)
        const field = child(view, "codeField")
        field.forceActiveFocus()
        for (const ch of data.typed)
            keyClick(ch)
        // A complete code signs in at once.
        tryVerify(() => harness.accountRequests("api/v1/auth/verify") === 1, waitMs)
        verify(JSON.parse(harness.lastRequestBody("api/v1/auth/verify")).code === data.sent)
        tryVerify(() => harness.setting("accountToken") !== undefined, waitMs)
        compare(field.text, data.sent)
        // Signing in stops the wait for the link.
        tryVerify(() => !view.model.waiting, waitMs)
    }

    function test_wrong_code() {
        harness.setSetting("accountEmail", "rina@example.com")
        harness.setLinkPolls(1000)
        const view = openSignIn()
        mouseClick(child(view, "sendButton"))
        tryVerify(() => view.model.codeSent, waitMs)
        const field = child(view, "codeField")
        typeInto(field, "999999")
        tryCompare(child(view, "message"), "text", "That code isn't right. Check the e-mail and try again.", waitMs)
        verify(view.model.isError)
        compare(field.text, "")
        verify(field.activeFocus)
        compare(harness.setting("accountToken"), undefined)
    }

    function test_link_sign_in_shows_the_confirmation() {
        harness.setSetting("accountEmail", "rina@example.com")
        harness.setLinkPolls(1)
        const view = openSignIn()
        mouseClick(child(view, "sendButton"))
        tryVerify(() => child(view, "confirmation").visible, waitMs)
        verify(!child(view, "form").visible)
        compare(child(view, "confirmationEmail").text, "rina@example.com")
        verify(shows(view, "You're signed in"))
        verify(shows(view, "Double-tap ⌘ in any app to start writing."))
        // Return presses "Done", which closes the window.
        closeSpy.target = view.model
        keyClick(Qt.Key_Return)
        compare(closeSpy.count, 1)
    }

    SignalSpy {
        id: closeSpy
        signalName: "closeRequested"
    }

    function test_use_another_email_stops_waiting() {
        harness.setSetting("accountEmail", "rina@example.com")
        harness.setLinkPolls(1000)
        const view = openSignIn()
        mouseClick(child(view, "sendButton"))
        tryVerify(() => harness.accountRequests("api/v1/auth/wait") >= 1, waitMs)
        mouseClick(child(view, "anotherEmailButton"))
        verify(!view.model.waiting)
        const field = child(view, "emailField")
        verify(field.visible)
        compare(field.text, "rina@example.com")
        verify(field.activeFocus)
        // No more polls after the pause in which one would have gone out.
        const polls = harness.accountRequests("api/v1/auth/wait")
        wait(2600)
        compare(harness.accountRequests("api/v1/auth/wait"), polls)
    }
}
