import QtQuick
import QtTest

// Names and messages from servers carry markup: every view shows them as the
// characters they are. Laid out as rich text they would fetch the images they
// name (from the harness's loopback trap) or, with a relative image, crash.
SettingsTestCase {
    name: "HostileText"

    // Gives a page time to lay out and to fetch whatever it would fetch.
    function settle(content) {
        waitForRendering(content)
        wait(200)
    }

    function showsPart(content, part) {
        return texts(content).some(text => text.indexOf(part) >= 0)
    }

    function expectPlain(content, literal) {
        settle(content)
        compare(harness.richTextItems(content), [])
        compare(harness.fetchedImages(), [])
        if (literal !== undefined)
            verify(showsPart(content, literal), "shows " + literal + " among " + JSON.stringify(texts(content)))
    }

    function test_model_names_from_the_server() {
        const trapped = harness.hostileName("model")
        const relative = "<img src=\"a.png\">"
        harness.setSetting("provider", "ollama")
        harness.setSetting("model", trapped)
        harness.setSetting("ollamaURL", harness.ollamaServer([relative, trapped, "gemma3:12b"]))
        const content = openSettings(0)
        const picker = child(content, "modelPicker")
        tryVerify(() => picker.visible, waitMs)
        compare(picker.displayText, trapped)
        compare(child(content, "providerPicker").displayText, "Office server (" + trapped + ")")

        // Both lists open and show the names as written.
        for (const list of [picker, child(content, "providerPicker")]) {
            mouseClick(list)
            tryVerify(() => list.popup.opened, waitMs)
            const view = list.popup.contentItem
            waitForRendering(view)
            compare(harness.richTextItems(content), [])
            if (list === picker) {
                compare(view.itemAtIndex(0).contentItem.text, relative)
                compare(view.itemAtIndex(1).contentItem.text, trapped)
            }
            list.popup.close()
            tryVerify(() => !list.popup.visible, waitMs)
        }
        expectPlain(content)
    }

    function test_account_texts_from_the_server_data() {
        return [
            {tag: "account section", accountOnly: false, page: 0, fields: ["plan_name", "usage_text", "email"]},
            {tag: "account page", accountOnly: true, page: 0, fields: ["plan_name", "message", "name", "email"]},
        ]
    }
    function test_account_texts_from_the_server(data) {
        harness.reset(data.accountOnly)
        if (!data.accountOnly) {
            harness.setSetting("provider", "account")
            harness.setSetting("accountURL", harness.accountURL())
        }
        harness.signIn("rina@example.com")
        const status = harness.sampleStatus()
        for (const field of data.fields)
            status[field] = harness.hostileName(field)
        harness.setAccountStatus(status)
        const content = openSettings(data.page)
        tryVerify(() => showsPart(content, harness.hostileName(data.fields[0])), waitMs)
        expectPlain(content, harness.hostileName(data.fields[0]))
    }

    function test_billing_texts_from_the_server() {
        harness.reset(true)
        harness.signIn("rina@example.com")
        const billing = harness.sampleBilling()
        billing.plan.name = harness.hostileName("current")
        billing.plan.message = harness.hostileName("message")
        // The lists reach JavaScript as sequences whose items are copies (Qt
        // 6.5 and later): the changed items go back in as new lists.
        const plans = Array.from(billing.plans)
        plans[0].name = harness.hostileName("plan")
        plans[0].description = harness.hostileName("description")
        billing.plans = plans
        const payments = Array.from(billing.payments)
        payments[0].what = harness.hostileName("payment")
        billing.payments = payments
        harness.setBilling(billing)
        const content = openSettings(1, true, true)
        tryVerify(() => showsPart(content, harness.hostileName("plan")), waitMs)
        expectPlain(content, harness.hostileName("payment"))
    }

    function test_server_errors_in_the_connection_row() {
        harness.setSetting("provider", "account")
        harness.setSetting("accountURL", harness.accountURL())
        harness.signIn("rina@example.com")
        const message = harness.hostileName("error")
        harness.answerNext("api/v1/me", 503, JSON.stringify({error: {message: message}}))
        const content = openSettings(0)
        tryCompare(child(content, "connectionRow"), "label", message, waitMs)
        expectPlain(content)
    }
}
