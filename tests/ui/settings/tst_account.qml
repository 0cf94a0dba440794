import QtQuick
import QtTest
import Varnelo.Ui

// The account section of the AI page (ordinary builds) and the Account page
// of account-only builds, against the loopback account service.
SettingsTestCase {
    name: "Account"

    function openAccountSection() {
        harness.setSetting("provider", "account")
        harness.setSetting("accountURL", harness.accountURL())
        return openSettings(0, true, true)
    }

    function test_email_me_a_code_needs_an_at_sign() {
        const content = openAccountSection()
        const send = child(content, "sendCodeButton")
        typeInto(child(content, "emailField"), "rina")
        verify(!send.enabled)
        keyClick("@")
        verify(send.enabled)
        verify(shows(content, "No password. We email you a code; new emails get an account automatically."))
    }

    function test_code_sign_in() {
        const content = openAccountSection()
        typeInto(child(content, "emailField"), "rina@example.com")
        mouseClick(child(content, "sendCodeButton"))
        tryVerify(() => child(content, "codeField").visible, waitMs)
        verify(!child(content, "emailField").enabled)
        const verifyButton = child(content, "verifyButton")
        typeInto(child(content, "codeField"), "123 45")
        verify(!verifyButton.enabled)
        keyClick("6")
        verify(verifyButton.enabled)
        mouseClick(verifyButton)
        tryCompare(child(content, "connectionRow"), "label", "✓ Signed in", waitMs)
        compare(JSON.parse(harness.lastRequestBody("api/v1/auth/verify")).code, "123456")
        compare(child(content, "signedInLabel").text, "Signed in as rina@example.com")
        verify(harness.setting("accountToken") !== undefined)
    }

    function test_failed_send_keeps_the_address_step() {
        const content = openAccountSection()
        typeInto(child(content, "emailField"), "rina@example.com")
        harness.answerNext("api/v1/auth/start", 429, '{"error":{"message":"Too many emails. Try again in a minute."}}')
        pressReturn(child(content, "emailField"))
        tryCompare(child(content, "connectionRow"), "label", "Too many emails. Try again in a minute.", waitMs)
        verify(child(content, "emailField").enabled)
        verify(child(content, "sendCodeButton").visible)
        verify(!child(content, "codeField").visible)
    }

    function test_change_email_returns_to_the_address() {
        const content = openAccountSection()
        typeInto(child(content, "emailField"), "rina@example.com")
        mouseClick(child(content, "sendCodeButton"))
        tryVerify(() => child(content, "codeField").visible, waitMs)
        mouseClick(child(content, "changeEmailButton"))
        verify(child(content, "emailField").enabled)
        verify(!child(content, "codeField").visible)
    }

    function test_sign_out_returns_to_the_address_step() {
        harness.signIn("rina@example.com")
        const content = openAccountSection()
        tryCompare(child(content, "connectionRow"), "label", "✓ Connected", waitMs)
        verify(shows(content, "Pro plan, until Jan 1, 2026"))
        mouseClick(child(content, "signOutButton"))
        tryCompare(child(content, "connectionRow"), "label", "Signed out", waitMs)
        verify(child(content, "emailField").visible)
        compare(child(content, "emailField").text, "rina@example.com")
        compare(harness.setting("accountToken"), undefined)
    }

    function test_dashboard_needs_a_website_address() {
        harness.signIn("rina@example.com")
        harness.setSetting("provider", "account")
        const content = openSettings(0, true, true)
        tryVerify(() => child(content, "dashboardButton").visible, waitMs)
        mouseClick(child(content, "dashboardButton"))
        compare(child(content, "connectionRow").label, "Enter the Varnelo website address first")
        typeInto(child(content, "websiteField"), harness.accountURL() + "/")
        mouseClick(child(content, "dashboardButton"))
        compare(harness.openedURLs(), [harness.accountURL() + "/dashboard"])
    }

    function test_account_page_placeholders_then_status() {
        harness.reset(true)
        harness.signIn("rina@example.com")
        harness.answerNext("api/v1/me", 200, JSON.stringify(harness.sampleStatus()), 1500)
        const content = openSettings(0)
        verify(child(content, "planValue").redacted)
        verify(!child(content, "manageButton").enabled)
        compare(child(content, "planValue").text, "—")
        tryVerify(() => !child(content, "planValue").redacted, waitMs)
        verify(child(content, "manageButton").enabled)
        compare(child(content, "identityTitle").text, "Rina Akter")
        compare(child(content, "identitySubtitle").text, "rina@example.com")
        verify(shows(content, "Your text isn't saved."))
    }

    function test_account_page_rows_data() {
        const future = Math.floor(Date.now() / 1000) + 10 * 86400
        const past = Math.floor(Date.now() / 1000) - 10 * 86400
        return [
            {tag: "no name", status: {name: "", state: "active", period_end: future, message: ""},
             title: "rina@example.com", subtitle: false, renewal: "Renews or ends"},
            {tag: "free plan", status: {state: "free", period_end: future, message: ""}, renewal: null},
            {tag: "ended plan", status: {state: "active", period_end: past, message: ""}, renewal: null},
            {tag: "plan with message", status: {state: "active", period_end: future, message: "Payment is being checked."},
             renewal: null, message: "Payment is being checked."},
            {tag: "trial", status: {state: "trial", period_end: future, message: ""}, renewal: "Free trial until"},
        ]
    }
    function test_account_page_rows(data) {
        harness.reset(true)
        harness.signIn("rina@example.com")
        const status = harness.sampleStatus()
        for (const key in data.status)
            status[key] = data.status[key]
        harness.setAccountStatus(status)
        const content = openSettings(0)
        tryVerify(() => !child(content, "planValue").redacted, waitMs)
        const renewal = child(content, "renewalRow")
        compare(renewal.visible, data.renewal !== null)
        if (data.renewal)
            compare(renewal.label, data.renewal)
        if (data.title) {
            compare(child(content, "identityTitle").text, data.title)
            compare(child(content, "identitySubtitle").visible, data.subtitle)
        }
        if (data.message)
            verify(shows(content, data.message))
    }

    // The usage bars show the account's two limits through the one usage
    // formatter: the percentage, the reset time and the colour of the level.
    function test_account_page_usage_bars_data() {
        const inAnHour = Math.floor(Date.now() / 1000) + 3600
        return [
            {tag: "in use", limit: {percent: 37.5, resets_at: inAnHour}, percent: "38% used", reset: "Resets ",
             level: "normal", colour: "accent", share: 0.375},
            {tag: "high", limit: {percent: 80, resets_at: inAnHour}, percent: "80% used", reset: "Resets ",
             level: "high", colour: "orange", share: 0.8},
            {tag: "used up", limit: {percent: 100, resets_at: inAnHour}, percent: "100% used", reset: "Back at ",
             level: "critical", colour: "red", share: 1},
            {tag: "not started", limit: {percent: 0}, percent: "0% used", reset: "Not started",
             level: "normal", colour: "accent", share: 0},
        ]
    }
    function test_account_page_usage_bars(data) {
        harness.reset(true)
        harness.signIn("rina@example.com")
        const status = harness.sampleStatus()
        status.limits = {"5h": data.limit, "week": {percent: 12}}
        harness.setAccountStatus(status)
        const content = openSettings(0)
        const bar = child(content, "fiveHourBar")
        tryVerify(() => !bar.redacted, waitMs)
        compare(bar.title, "5-hour limit")
        compare(bar.percentText, data.percent)
        verify(bar.resetText.startsWith(data.reset), bar.resetText)
        compare(bar.level, data.level)
        verify(Qt.colorEqual(bar.fill, Theme.named(data.colour)), String(bar.fill))
        const used = child(bar, "usedPart")
        if (data.share === 0)
            compare(used.width, 0)
        else
            fuzzyCompare(used.width, Math.max(6, used.parent.width * data.share), 0.5)
        compare(child(content, "weekBar").percentText, "12% used")
        verify(shows(content, data.percent))
    }

    function test_account_page_with_the_service_unreachable() {
        harness.reset(true)
        harness.signIn("rina@example.com")
        harness.answerNext("api/v1/me", 500, '{"error":{"message":"The Varnelo website is having trouble. Try again soon."}}')
        const content = openSettings(0)
        tryVerify(() => shows(content, "The Varnelo website is having trouble. Try again soon."), waitMs)
        verify(child(content, "planValue").redacted)
    }

    function test_account_page_signed_out_answer() {
        harness.reset(true)
        harness.signedOutNotifications()
        harness.setSetting("accountToken", "vt-revoked")
        openSettings(0)
        tryVerify(() => harness.signedOutCount() === 1, waitMs)
        compare(harness.setting("accountToken"), undefined)
    }

    function test_manage_account_opens_the_signed_in_dashboard() {
        harness.reset(true)
        harness.signIn("rina@example.com")
        const content = openSettings(0)
        tryVerify(() => child(content, "manageButton").enabled, waitMs)
        mouseClick(child(content, "manageButton"))
        tryVerify(() => harness.openedURLs().length === 1, waitMs)
        compare(harness.accountRequests("api/v1/web-link"), 1)
    }
}
