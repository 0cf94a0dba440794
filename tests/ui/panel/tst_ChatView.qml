import QtQuick
import QtTest

// The real panel (ChatPanel with its ChatViewModel, served by the loopback
// model server) in each phase and mode. Screenshots go to tests/ui/ in the
// build folder, each state in the light and the dark palette.
TestCase {
    id: testCase
    name: "ChatView"
    when: windowShown

    readonly property int idle: 0
    readonly property int generating: 1
    readonly property int done: 2
    readonly property int failed: 3

    readonly property string longResult:
        "Dear Ms. Rahman,\n\nThank you for your patience while we sorted out the delivery schedule. "
        + "The revised shipment will leave our warehouse on Thursday morning and should reach your office "
        + "by Friday afternoon. I have attached the updated invoice, which now reflects the discount we "
        + "agreed on during our call.\n\nIf anything in the invoice looks wrong, or if Friday no longer works "
        + "for your team, please let me know and I will arrange another slot right away.\n\n"
        + "Kind regards,\nArif Hossain\nCustomer Success, Dhaka office"

    function item(name) {
        const found = findChild(fixture.view, name)
        verify(found, "no item " + name)
        return found
    }

    function shoot(name) {
        wait(50)
        verify(fixture.screenshot(name) !== "", "screenshot " + name)
        fixture.setDarkPalette(true)
        wait(50)
        verify(fixture.screenshot(name + "-dark") !== "", "screenshot " + name + "-dark")
        fixture.setDarkPalette(false)
        wait(20)
    }

    function typeIdea(text) {
        verify(fixture.isKeyWindow())
        fixture.type(text)
        compare(fixture.model.command, text)
    }

    function generateAndWait(phase) {
        fixture.key(Qt.Key_Return)
        tryCompare(fixture.model, "phase", phase, 10000)
    }

    function initTestCase() {
        // The keyboard belongs to the panel: the window manager must never
        // hand it back to the test's own window.
        const own = testCase.Window.window
        own.flags = own.flags | Qt.WindowDoesNotAcceptFocus
    }

    // Clicks an entry of an open menu.
    function chooseEntry(menu, index) {
        verify(menu.opened)
        mouseClick(menu.itemAt(index))
        verify(!menu.opened)
    }

    function init() {
        fixture.reset()
    }

    function cleanupTestCase() {
        fixture.reset()
    }

    function test_rewrite_idle_from_a_selection() {
        fixture.setSourceApp("Mousepad", true)
        fixture.setServerOnline(true)
        verify(fixture.open("ami kal office e ashte parbo na, boro bhai er biye", true))

        compare(item("headerTitle").text, "Mousepad")
        compare(item("header").help, "Varnelo will paste into Mousepad")
        verify(item("sourceIcon").visible)
        compare(item("inputSymbol").symbol, "text-cursor")
        compare(item("inputSymbol").help, "Selected text: Use replaces it")
        verify(!item("placeholder").visible)
        verify(item("modePicker").visible)
        verify(item("idleHints").visible)
        compare(item("keysLine").text, "\u21A9  generate   \u00B7   Ctrl+\u21A9  use   \u00B7   esc  close")
        compare(item("hintLine").text, "Your selected text is in the box. Use replaces it with the new version.")
        verify(item("copyInput").enabled)
        verify(!item("retryButton").enabled)
        verify(!item("primaryButton").enabled)
        compare(item("primaryButton").text, "Use  Ctrl+\u21A9")
        compare(item("statusDot").help, "Office server")
        shoot("rewrite-idle-selection")
    }

    function test_rewrite_idle_without_a_selection() {
        verify(fixture.open("", true))
        compare(item("headerTitle").text, "Varnelo")
        compare(item("header").help, "")
        verify(!item("sourceIcon").visible)
        compare(item("inputSymbol").symbol, "sparkles")
        compare(item("inputSymbol").help, "")
        verify(item("placeholder").visible)
        compare(item("placeholder").text, "Type your message in any language\u2026")
        verify(!item("modePicker").visible)
        compare(item("hintLine").text, "The result appears below. You can edit it before using it.")
        verify(!item("copyInput").enabled)

        // White space hides the placeholder but copies nothing.
        fixture.type("   ")
        verify(!item("placeholder").visible)
        verify(!item("copyInput").enabled)
        // Return with only white space starts nothing.
        const requests = fixture.writingRequests()
        fixture.key(Qt.Key_Return)
        compare(fixture.model.phase, idle)
        compare(fixture.writingRequests(), requests)
    }

    function test_generating_shows_the_waiting_note() {
        fixture.scriptWritingSilence()
        fixture.setServerOnline(true)
        verify(fixture.open("tomar report ta kalke pathabo", true))
        generateAndWait(generating)

        verify(item("inputSpinner").visible)
        verify(item("resultPane").visible)
        for (const tone of ["tone_formal", "tone_friendly", "tone_short"])
            verify(!item(tone).enabled, tone)
        verify(!item("languageMenu").enabled)
        verify(!item("modePicker").enabled)
        verify(!item("modelMenu").enabled)
        verify(!item("retryButton").enabled)
        verify(!item("primaryButton").enabled)
        verify(!item("copyOutput").enabled)
        verify(!item("waitingNote").visible)
        tryVerify(() => item("waitingNote").visible, 10000, "the note appears after a wait")
        compare(item("waitingNote").text, "The server is busy or loading the model. Please wait\u2026")
        shoot("generating-waiting")
    }

    function test_done_with_a_long_result() {
        fixture.scriptWriting(longResult.split(" ").map((word, i) => (i ? " " : "") + word))
        fixture.setSourceApp("Thunderbird", true)
        fixture.setServerOnline(true)
        verify(fixture.open("", true))
        typeIdea("reply to ms rahman shipment late, friday delivery, invoice attached")
        generateAndWait(done)

        compare(item("resultEditor").text, longResult)
        verify(item("primaryButton").enabled)
        verify(item("retryButton").enabled)
        verify(item("copyOutput").enabled)
        verify(!item("inputSpinner").visible)
        shoot("done-long-result")

        // The user edits the result before using it.
        item("resultEditor").forceActiveFocus()
        item("resultEditor").cursorPosition = item("resultEditor").length
        fixture.type(" Thanks")
        compare(fixture.model.result, longResult + " Thanks")

        mouseClick(item("copyOutput"))
        compare(fixture.clipboardText(), longResult + " Thanks")
        verify(item("copyOutput").copied)

        fixture.key(Qt.Key_Return, Qt.ControlModifier)
        compare(fixture.used, [longResult + " Thanks"])
    }

    function test_the_result_follows_the_stream_until_the_user_scrolls_up() {
        const pieces = []
        for (let i = 1; i <= 40; ++i)
            pieces.push("Line " + i + " of a long answer.\n")
        fixture.scriptWriting(pieces, 60)
        verify(fixture.open("", true))
        typeIdea("write a long answer")
        fixture.key(Qt.Key_Return)
        const editor = item("resultEditor")
        const scroller = editor.parent.parent
        verify(scroller.contentHeight !== undefined, "the result scrolls in a Flickable")
        const atEnd = () => scroller.contentY + scroller.height >= scroller.contentHeight - 2

        // Once the answer is longer than the area, its newest line stays in sight.
        tryVerify(() => fixture.model.result.split("\n").length > 20, 10000)
        verify(scroller.contentHeight > scroller.height + 100)
        verify(atEnd(), "the end is in sight: " + scroller.contentY + " of " + scroller.contentHeight)
        verify(!item("inputSpinner").visible, "the spinner stops once text arrives")

        // The user scrolls up to read: the view no longer goes to the end,
        // while the answer goes on and once it is complete (its text then
        // set anew, without the last line break). The wheel scrolls in an
        // animation, which the growing text may end early on a whole pixel:
        // the user's place is where the view comes to rest.
        const before = scroller.contentY
        mouseWheel(scroller, scroller.width / 2, scroller.height / 2, 0, 120)
        tryVerify(() => !scroller.moving, 5000)
        verify(!atEnd() && scroller.contentY < before, "scrolled up: " + scroller.contentY + " of " + scroller.contentHeight)
        const kept = scroller.contentY
        const stays = () => "stays up: " + scroller.contentY + " of " + scroller.contentHeight + ", scrolled to " + kept
        const shown = fixture.model.result.length
        tryVerify(() => fixture.model.result.length > shown + 80, 10000)
        verify(!atEnd() && scroller.contentY === kept, stays())
        tryCompare(fixture.model, "phase", done, 10000)
        compare(editor.text, pieces.join("").trim())
        verify(!atEnd() && scroller.contentY === kept, stays())
    }

    // An answer is cleaned when it ends (here its last line break goes),
    // and the editor's whole text is set anew: a view that followed the
    // stream still shows the end.
    function test_a_followed_answer_shows_its_end_once_it_is_cleaned() {
        const pieces = []
        for (let i = 1; i <= 40; ++i)
            pieces.push("Line " + i + " of a long answer.\n")
        fixture.scriptWriting(pieces, 20)
        verify(fixture.open("", true))
        typeIdea("write a long answer")
        fixture.key(Qt.Key_Return)
        const editor = item("resultEditor")
        const scroller = editor.parent.parent
        tryCompare(fixture.model, "phase", done, 10000)
        compare(editor.text, pieces.join("").trim())
        verify(scroller.contentHeight > scroller.height + 100)
        verify(scroller.contentY + scroller.height >= scroller.contentHeight - 2,
               "the end is in sight: " + scroller.contentY + " of " + scroller.contentHeight)
    }

    // While an answer streams, the editor's text may lag behind what it
    // shows; it is whole again when the answer ends and when the user comes
    // into the editor.
    function test_the_streamed_text_is_whole_when_the_answer_ends_or_the_user_comes_in() {
        const pieces = ["Thank"]
        for (let i = 1; i <= 40; ++i)
            pieces.push(" you, line " + i + ".")
        fixture.scriptWriting(pieces, 20)
        verify(fixture.open("", true))
        typeIdea("thank them")
        fixture.key(Qt.Key_Return)
        const editor = item("resultEditor")
        tryVerify(() => fixture.model.result.length > 40, 10000)
        verify(editor.text.length > 0)
        tryCompare(fixture.model, "phase", done, 10000)
        compare(editor.text, pieces.join(""))

        fixture.scriptWriting(pieces, 20)
        mouseClick(item("retryButton"))
        tryVerify(() => fixture.model.result.length > 40, 10000)
        verify(editor.text.length > 0)
        tryVerify(() => fixture.model.result.length > editor.text.length, 10000)
        compare(fixture.model.phase, generating)
        editor.forceActiveFocus()
        compare(editor.text, fixture.model.result)
        tryCompare(fixture.model, "phase", done, 10000)
        compare(editor.text, pieces.join(""))
    }

    // The direction of an answer follows its first letters, however they
    // arrive, while it streams.
    function test_a_right_to_left_answer_is_aligned_right_while_it_streams() {
        const pieces = ["1. ", "\u0634\u0643\u0631\u0627"]
        for (let i = 0; i < 40; ++i)
            pieces.push(" \u0634\u0643\u0631\u0627")
        fixture.scriptWriting(pieces, 20)
        verify(fixture.open("", true))
        typeIdea("thank them")
        fixture.key(Qt.Key_Return)
        const editor = item("resultEditor")
        tryVerify(() => fixture.model.result.length > 20, 10000)
        compare(fixture.model.phase, generating)
        compare(editor.effectiveHorizontalAlignment, TextEdit.AlignRight)
        tryCompare(fixture.model, "phase", done, 10000)
        compare(editor.effectiveHorizontalAlignment, TextEdit.AlignRight)
    }

    function test_retry_and_use_follow_the_text() {
        fixture.scriptWriting(["  \n "])
        verify(fixture.open("", true))
        typeIdea("hello")
        generateAndWait(done)
        // A result of white space cannot be used or copied.
        verify(!item("primaryButton").enabled)
        verify(!item("copyOutput").enabled)
        verify(item("retryButton").enabled)
        fixture.key(Qt.Key_Return, Qt.ControlModifier)
        compare(fixture.used, [])

        // In Rewrite mode Retry needs an idea.
        fixture.model.command = "   "
        verify(!item("retryButton").enabled)

        fixture.scriptWriting(["Hello there."])
        fixture.model.command = "hello"
        mouseClick(item("retryButton"))
        tryCompare(fixture.model, "result", "Hello there.", 10000)
        tryCompare(fixture.model, "phase", done)
        verify(item("primaryButton").enabled)
    }

    function test_the_copied_notice_fits_on_one_line_until_the_next_request() {
        fixture.scriptWriting(["Dear team, I will be there tomorrow."])
        verify(fixture.open("ami kal ashbo", true))
        compare(item("primaryButton").text, "Use  Ctrl+\u21A9")
        fixture.setPastesByHand(true)
        // Where Varnelo cannot paste, the button and the hint say what Use does.
        compare(item("primaryButton").text, "Copy  Ctrl+\u21A9")
        compare(item("hintLine").text,
                "Your selected text is in the box. Copy puts the new version on the clipboard for you to paste over it.")
        verify(!item("hintLine").truncated)
        generateAndWait(done)
        verify(!item("notice").visible)
        fixture.showNotice("Copied \u2014 press Ctrl+V")
        verify(item("notice").visible)
        compare(item("notice").text, "Copied \u2014 press Ctrl+V")
        // The layout gives the notice its width when it next lays out.
        tryVerify(() => item("notice").width > 0 && item("notice").contentWidth <= item("notice").width,
                  1000, "the notice fits: " + item("notice").contentWidth + " in " + item("notice").width)
        compare(item("notice").lineCount, 1)
        shoot("panel-copied-notice")
        // A new request clears it.
        const focused = item("notice").Window.activeFocusItem
        fixture.scriptWriting(["Again."])
        generateAndWait(done)
        verify(!item("notice").visible, "the notice stays; the keyboard was at "
               + (focused ? focused.objectName + " " + focused : "nothing") + "; command " + fixture.model.command)
    }

    function test_failed_with_buy_a_plan() {
        fixture.useAccountOnly(100, 64, true)
        fixture.setServerOnline(true)
        verify(fixture.open("", true))
        typeIdea("thank the team for the launch")
        generateAndWait(failed)

        verify(item("failurePane").visible)
        verify(item("failureText").text.length > 0)
        verify(item("buyButton").visible)
        compare(item("buyButton").text, "Buy a plan")
        verify(item("retryButton").enabled)
        verify(!item("primaryButton").enabled)
        tryVerify(() => item("fiveHourRing").visible, 10000)
        shoot("failed-buy-a-plan")

        mouseClick(item("buyButton"))
        compare(fixture.openedUrls().length, 1)
        verify(fixture.openedUrls()[0].endsWith("/pricing"), fixture.openedUrls()[0])
    }

    function test_account_only_footer_with_both_rings() {
        verify(fixture.open("", true))
        verify(item("modelMenu").visible)
        verify(!item("fiveHourRing").visible)

        fixture.useAccountOnly(62, 85)
        fixture.setServerOnline(true)
        verify(fixture.open("", true))
        verify(!item("modelMenu").visible)
        tryVerify(() => item("fiveHourRing").visible && item("weekRing").visible, 10000, "rings once usage arrived")
        compare(item("fiveHourRing").label, "5H")
        compare(item("weekRing").label, "W")
        verify(item("fiveHourRing").help.startsWith("5-hour limit: resets at "), item("fiveHourRing").help)
        verify(item("weekRing").help.startsWith("Weekly limit: resets at "), item("weekRing").help)
        compare(item("fiveHourRing").level, "normal")
        compare(item("weekRing").level, "high")
        compare(item("statusDot").help, "Varnelo")
        shoot("account-only-footer")
    }

    // An application's name, a received message, the explanation and the
    // result may all carry markup: the panel shows each as written.
    function test_markup_is_shown_as_written() {
        const markup = fixture.hostileMarkup()
        fixture.scriptExplanation([markup], 0)
        fixture.scriptWriting([markup], 0)
        fixture.setSourceApp(markup, false)
        fixture.setServerOnline(true)
        verify(fixture.open(markup, false))
        tryCompare(item("explanationText"), "text", markup, 10000)
        compare(item("sourceMessageText").text, markup)
        verify(item("headerTitle").text.indexOf(markup) >= 0, item("headerTitle").text)
        generateAndWait(done)
        compare(fixture.model.result, markup)
        compare(fixture.richTextItems(), [])
    }

    // A long message shows three lines and a scroll bar that says there is
    // more; the message and its meaning are there for a screen reader.
    function test_reply_card_for_a_long_message() {
        const message = "Line one of the message.\nLine two.\nLine three.\nLine four.\nLine five, the last."
        fixture.scriptExplanation(["Eta ekta lomba message."], 0)
        fixture.setServerOnline(true)
        verify(fixture.open(message, false))
        tryCompare(item("explanationText"), "text", "Eta ekta lomba message.", 10000)
        const scroll = item("sourceMessage")
        verify(scroll.cut)
        verify(scroll.scrollBarShown)
        verify(scroll.height < item("sourceMessageText").implicitHeight)

        const shown = fixture.accessible(item("sourceMessageText"))
        compare(shown.name, "Message")
        // The document ends its paragraphs with U+2029.
        compare(shown.text.replace(/\u2029/g, "\n"), message)
        compare(shown.role, 0x29) // static text
        const meaning = fixture.accessible(item("explanationText"))
        compare(meaning.name, "Meaning")
        compare(meaning.text, "Eta ekta lomba message.")
        shoot("reply-long-message")

        verify(fixture.open("Short one.", false))
        verify(!item("sourceMessage").cut)
        verify(!item("sourceMessage").scrollBarShown)
    }

    function test_reply_with_an_explanation() {
        fixture.scriptExplanation(["Kal er meeting ta cancel hoye geche. ", "Tara tomar kach theke notes chaise."], 20)
        fixture.setSourceApp("Slack", true)
        fixture.setServerOnline(true)
        verify(fixture.open("Hey! Tomorrow's meeting is cancelled. Could you send me your notes from Monday instead?", false))

        verify(item("messageCard").visible)
        compare(fixture.panelHeight(), 505)
        compare(item("sourceMessageText").text,
                "Hey! Tomorrow's meeting is cancelled. Could you send me your notes from Monday instead?")
        tryCompare(item("explanationText"), "text",
                   "Kal er meeting ta cancel hoye geche. Tara tomar kach theke notes chaise.", 10000)
        verify(item("explanation").visible)
        verify(!item("translating").visible)
        compare(item("inputSymbol").symbol, "reply")
        compare(item("placeholder").text, "What do you want to say? (any language, or leave empty)")
        compare(item("replyButton").text, "Suggest a reply")
        compare(item("replyCaption").text,
                "Type what you want to say above, in any language, or get a suggestion. \u21A9 works too.")
        compare(item("primaryButton").text, "Copy  Ctrl+\u21A9")
        verify(!item("retryButton").enabled)
        shoot("reply-explanation")

        fixture.type("ok")
        compare(item("replyButton").text, "Write my reply")
        compare(item("replyCaption").text, "Varnelo turns your idea into a full reply. \u21A9 works too.")
        fixture.model.command = "   "
        compare(item("replyButton").text, "Suggest a reply")

        fixture.scriptWriting(["Sure, I'll send them tonight."])
        mouseClick(item("replyButton"))
        tryCompare(fixture.model, "phase", done, 10000)
        verify(item("retryButton").enabled, "Retry works in Reply mode without an idea")
        fixture.key(Qt.Key_Return, Qt.ControlModifier)
        compare(fixture.clipboardText(), "Sure, I'll send them tonight.")
        compare(fixture.closeCount, 1)
    }

    function test_reply_translating() {
        fixture.scriptExplanationSilence()
        fixture.setServerOnline(false)
        verify(fixture.open("Can we move the call to 4 pm? Something came up.", false))
        verify(item("translating").visible)
        verify(!item("explanation").visible)
        verify(!item("meaningError").visible)
        compare(item("statusDot").help, "Can't connect to Office server")
        shoot("reply-translating")
    }

    function test_reply_explanation_error() {
        fixture.scriptExplanationFailure(404, "{\"error\":\"model 'gemma3:12b' not found\"}")
        verify(fixture.open("Are you coming tonight?", false))
        tryVerify(() => item("meaningError").visible, 10000)
        verify(item("meaningError").text.length > 0)
        verify(!item("translating").visible)
        verify(item("replyButton").enabled, "the rest of the panel stays usable")
    }

    function test_model_menu_label_data() {
        return [
            { tag: "ollama", provider: "ollama", gemini: "", label: "Office server" },
            { tag: "gemini 3.8", provider: "gemini", gemini: "gemini-3.8-flash", label: "Gemini 3.8" },
            { tag: "gemini absent", provider: "gemini", gemini: "", label: "Gemini Lite" },
            { tag: "gemini unknown", provider: "gemini", gemini: "gemini-9-ultra", label: "Gemini Lite" },
            { tag: "grok", provider: "grok", gemini: "", label: "Grok" },
            { tag: "account", provider: "account", gemini: "", label: "Cloud" },
        ]
    }

    function test_model_menu_label(data) {
        fixture.useProvider(data.provider, data.gemini)
        verify(fixture.open("", true))
        const menu = item("modelMenu")
        compare(menu.text, data.label)
        verify(menu.help.startsWith("AI model: "), menu.help)
    }

    function test_model_menu_chooses_a_backend() {
        verify(fixture.open("", true))
        const button = item("modelMenu")
        mouseClick(button)
        verify(button.menu.opened)
        compare(button.menu.count, 5)
        const entry = button.menu.itemAt(2)
        compare(entry.text, "Gemini 3.8 Flash (more accurate)")
        verify(!entry.selected)
        verify(button.menu.itemAt(0).selected)
        // The entries' column and the list around it.
        const list = button.menu.itemAt(0).parent.parent
        verify(list.y >= 0 && list.y + list.height <= button.menu.height,
               "the list stays inside the panel: " + list.y + " + " + list.height + " in " + button.menu.height)
        shoot("model-menu-open")
        chooseEntry(button.menu, 2)
        tryCompare(button, "text", "Gemini 3.8")
        compare(item("statusDot").help, "Gemini")
    }

    // Tabs from the input until `target` has the keyboard.
    function tabTo(target) {
        for (let i = 0; i < 12 && !target.activeFocus; ++i)
            fixture.key(Qt.Key_Tab)
        verify(target.activeFocus, "Tab reaches " + target.objectName)
    }

    function test_pull_down_menus_take_the_keyboard() {
        verify(fixture.open("", true))
        const button = item("modelMenu")
        tabTo(button)
        verify(button.visualFocus, "the focus is visible")
        verify(!button.menu.opened)

        // Down opens the list on the chosen entry; the keys move through it.
        fixture.key(Qt.Key_Down)
        verify(button.menu.opened)
        compare(button.menu.current, 0)
        fixture.key(Qt.Key_End)
        compare(button.menu.current, button.menu.count - 1)
        fixture.key(Qt.Key_Home)
        compare(button.menu.current, 0)
        fixture.key(Qt.Key_Up)
        compare(button.menu.current, 0)
        fixture.key(Qt.Key_Down)
        fixture.key(Qt.Key_Down)
        compare(button.menu.current, 2)
        verify(button.menu.itemAt(2).highlighted)
        shoot("model-menu-keyboard")

        // Return chooses; the keyboard goes back to the button.
        fixture.key(Qt.Key_Return)
        verify(!button.menu.opened)
        tryCompare(button, "text", "Gemini 3.8")
        verify(button.activeFocus)

        // Escape closes the list and nothing else.
        fixture.key(Qt.Key_Space)
        verify(button.menu.opened)
        fixture.key(Qt.Key_Escape)
        verify(!button.menu.opened)
        compare(fixture.closeCount, 0)
        compare(fixture.cancelCount, 0)
        verify(fixture.isKeyWindow())
        verify(button.activeFocus)

        // The language list answers the same keys.
        const languages = item("languageMenu")
        tabTo(languages)
        fixture.key(Qt.Key_Return)
        verify(languages.menu.opened)
        verify(languages.menu.current >= 0)
        fixture.key(Qt.Key_Tab)
        verify(!languages.menu.opened)
    }

    function test_a_click_opens_a_list_without_taking_the_input_away() {
        verify(fixture.open("", true))
        const button = item("languageMenu")
        mouseClick(button)
        verify(button.menu.opened)
        compare(button.menu.current, -1)
        mouseClick(button)
        verify(!button.menu.opened)
        typeIdea("ami aschi")
    }

    function test_status_dot_data() {
        return [
            { tag: "unknown", online: undefined, help: "Office server" },
            { tag: "online", online: true, help: "Office server" },
            { tag: "offline", online: false, help: "Can't connect to Office server" },
        ]
    }

    function test_status_dot(data) {
        fixture.setServerOnline(data.online)
        verify(fixture.open("", true))
        compare(item("statusDot").help, data.help)
        compare(item("statusDot").state_, data.online === undefined ? "unknown" : data.online ? "online" : "offline")
    }

    function test_tone_chips() {
        verify(fixture.open("", true))
        const formal = item("tone_formal")
        compare(formal.help, "Rewrite in a formal tone")
        compare(item("tone_short").help, "Rewrite in a short tone")
        verify(!formal.selected)
        mouseClick(formal)
        compare(fixture.model.tone, "formal")
        verify(formal.selected)
        verify(!item("tone_friendly").selected)
        mouseClick(formal)
        compare(fixture.model.tone, "")
        verify(!formal.selected)
        verify(item("editor").activeFocus, "chips leave the focus in the input")
    }

    function test_language_menu() {
        fixture.setEnabledLanguages(["en", "bn", "fr"])
        verify(fixture.open("", true))
        const button = item("languageMenu")
        compare(button.text, "English")
        compare(button.help, "Output language (manage the list in Settings)")
        mouseClick(button)
        verify(button.menu.opened)
        compare(button.menu.count, 3)
        verify(button.menu.itemAt(0).selected)
        chooseEntry(button.menu, 2)
        tryCompare(button, "text", "Fran\u00E7ais")
    }

    function test_a_language_the_settings_cannot_keep_is_the_failure() {
        fixture.setEnabledLanguages(["en", "bn", "fr"])
        verify(fixture.open("", true))
        const button = item("languageMenu")
        mouseClick(button)
        fixture.breakSettingsFile()
        chooseEntry(button.menu, 2)
        tryCompare(fixture.model, "phase", failed)
        verify(item("failurePane").visible)
        compare(item("failureText").text, fixture.brokenSettingsSentence())
        shoot("failed-settings-not-kept")

        // Kept the next time: the sentence goes.
        fixture.mendSettingsFile()
        mouseClick(button)
        chooseEntry(button.menu, 2)
        tryCompare(fixture.model, "phase", idle)
        verify(!item("failurePane").visible)
        tryCompare(button, "text", "Fran\u00E7ais")
    }

    function test_mode_picker() {
        fixture.scriptExplanationSilence()
        verify(fixture.open("Lunch at 1?", true))
        const picker = item("modePicker")
        compare(picker.help, "Rewrite: polish your own text \u00B7 Reply: answer someone's message")
        verify(!picker.reply)
        mouseClick(item("rewriteSegment"))
        verify(!picker.reply, "picking the shown mode changes nothing")
        mouseClick(item("replySegment"))
        verify(picker.reply)
        verify(item("messageCard").visible)
        tryCompare(fixture.view, "height", 505)
    }

    function test_gear_cancel_and_copy_input() {
        verify(fixture.open("copy me", true))
        mouseClick(item("gear"))
        compare(fixture.settingsCount, 1)
        mouseClick(item("copyInput"))
        compare(fixture.clipboardText(), "copy me")
        verify(item("copyInput").copied)
        verify(item("editor").activeFocus, "the copy button leaves the focus in the input")
        mouseClick(item("cancelButton"))
        compare(fixture.closeCount, 1)
    }
}
