import QtQuick
import QtTest

// The Billing tab of account-only builds: loading, error and data states,
// plan and payment rows, and the website buttons.
SettingsTestCase {
    name: "BillingView"
    accountOnlyBuild: true

    function init() {
        harness.reset(true)
        harness.setDark(false)
        harness.signIn("rina@example.com")
    }

    function test_loading_then_data() {
        harness.answerNext("api/v1/billing", 200, JSON.stringify(harness.sampleBilling()), 1500)
        const content = openSettings(1, true, true)
        verify(child(content, "loadingSection").visible)
        verify(!child(content, "currentPlanSection").visible)
        verify(!child(content, "errorSection").visible)
        tryVerify(() => child(content, "currentPlanSection").visible, waitMs)
        verify(!child(content, "loadingSection").visible)
        verify(child(content, "paymentsSection").visible)
        verify(shows(content, "All payments and receipts"))
    }

    function test_failed_first_load_shows_only_the_error() {
        harness.answerNext("api/v1/billing", 500, '{"error":{"message":"Billing is resting. Try again soon."}}')
        const content = openSettings(1, true, true)
        tryCompare(child(content, "errorText"), "text", "Billing is resting. Try again soon.", waitMs)
        verify(child(content, "errorSection").visible)
        verify(!child(content, "loadingSection").visible)
        verify(!child(content, "currentPlanSection").visible)
    }

    function test_plans_and_payments() {
        const billing = harness.sampleBilling()
        billing.plan = {name: "Team", state: "business", team: "Acme Ltd"}
        billing.plans = [
            {code: "basic", name: "Basic", monthly: 400, yearly: 4080, yearly_discount: 15, path: "/buy/basic"},
            {code: "pro", name: "Pro", monthly: 900, yearly: 10800, yearly_discount: 0, current: true, path: "/buy/pro"},
        ]
        billing.payments = [
            {date: 1764547200, plan: "Pro", what: "renewal", billing: "monthly", amount: 1500, status: "approved"},
            {date: 1764547200, plan: "Pro", billing: "yearly", amount: 10800, status: "pending"},
            {date: 1764547200, plan: "Basic", amount: 400, status: "rejected"},
            {date: 1764547200, plan: "Basic", amount: 400, status: "on hold"},
        ]
        harness.setBilling(billing)
        const content = openSettings(1, true, true)
        tryVerify(() => child(content, "currentPlanSection").visible, waitMs)
        compare(child(content, "planBadge").text, "Team")
        compare(child(content, "planDescription").text, "Your team Acme Ltd pays for this seat. Your team owner manages billing.")
        verify(shows(content, "Upgrade"))
        verify(shows(content, "400 Tk / month · 4,080 Tk / year · save 15%"))
        verify(shows(content, "900 Tk / month · 10,800 Tk / year"))
        verify(shows(content, "Pro (your plan)"))
        verify(shows(content, "Renew…"))
        verify(shows(content, "Choose…"))
        verify(shows(content, "Pro · renewal · Monthly"))
        verify(shows(content, "Pro · Yearly"))
        verify(shows(content, "1,500 Tk"))
        for (const badge of ["Paid", "Checking", "Not accepted", "On Hold"])
            verify(shows(content, badge), badge)
    }

    function test_active_plan_without_end() {
        const billing = harness.sampleBilling()
        billing.plan = {name: "Pro", state: "active"}
        harness.setBilling(billing)
        const content = openSettings(1, true, true)
        tryVerify(() => child(content, "currentPlanSection").visible, waitMs)
        compare(child(content, "planDescription").text, "")
        verify(!child(content, "planBadge").visible)
        verify(shows(content, "Change plan"))
    }

    function test_no_payments() {
        const billing = harness.sampleBilling()
        billing.payments = []
        harness.setBilling(billing)
        const content = openSettings(1, true, true)
        tryVerify(() => shows(content, "No payments yet."), waitMs)
    }

    function findButtons(item) {
        let found = []
        if (item.objectName === "planButton" || item.objectName === "websiteButton")
            found.push(item)
        for (let i = 0; i < item.children.length; ++i)
            found = found.concat(findButtons(item.children[i]))
        return found
    }

    function test_buttons_are_disabled_while_a_page_opens() {
        const content = openSettings(1, true, true)
        tryVerify(() => child(content, "currentPlanSection").visible, waitMs)
        harness.answerNext("api/v1/web-link", 200, '{"url":"' + harness.accountURL() + '/dashboard?t=1"}', 1500)
        mouseClick(child(content, "websiteButton"))
        verify(!child(content, "websiteButton").enabled)
        for (const button of findButtons(content))
            verify(!button.enabled, button.text)
        verify(content.controller.billing.opening)
        tryVerify(() => !content.controller.billing.opening, waitMs)
        compare(findButtons(content).length, 3)
        for (const button of findButtons(content))
            verify(button.enabled, button.text)
        compare(harness.openedURLs().length, 1)
    }
}
