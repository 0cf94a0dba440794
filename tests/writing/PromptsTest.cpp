/*
 * Pins the wording, order and number of the chat messages built for rewriting, replying and
 * explaining, down to the line feeds. Rewrite and reply lists share a shape: a system message
 * headed by the output language, fixed example pairs of user and assistant, then a user message
 * with the real request. The language shows in the first and last messages, the tone in the last,
 * and the examples don't change. The tests go from the parts to single messages, whole lists and
 * the JSON form. An edit to a prompt's text has to be matched by the lengths and phrases here.
 */
#include "Prompts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

using Prompts::rewriteMessages;
using Prompts::replyMessages;

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Starts with a space because it follows the full stop of the language line directly. The tests
// expect it at the very end of the last rewrite message for bn, and not in the system prompt.
const QString bengaliSentence =
    u(" Use Bengali letters only (বাংলা হরফ), never English letters: Bangla output is never Banglish.");

// A mistyped id wouldn't fail here: find falls back to English, so the test would go on with the
// wrong language.
OutputLanguage lang(const char *id)
{
    return OutputLanguage::find(u(id));
}

// The roles of a list, joined: "system user assistant ...".
QString roles(const ChatMessages &messages)
{
    QStringList list;
    for (const ChatMessage &m : messages)
        list.append(m.role);
    return list.join(QLatin1Char(' '));
}

// Compares the role as well as the text, so two lists with equal contents but swapped roles don't
// pass as the same.
bool sameMessage(const ChatMessage &a, const ChatMessage &b)
{
    return a.role == b.role && a.content == b.content;
}

// Default-constructed, so it holds no value and stands for a request without a tone.
const std::optional<Tone> noTone;

// Puts the missing tone beside the three real ones. Nested in a loop over the eleven languages,
// this gives 44 combinations.
QList<std::optional<Tone>> everyTone()
{
    return {noTone, Tone::formal, Tone::friendly, Tone::short_};
}

// The lines of a base-prompt block after its heading, each starting with "- ".
qsizetype dashItems(const QString &block)
{
    const QStringList lines = block.split(QLatin1Char('\n'));
    qsizetype n = 0;
    // Starts at 1 to step over the heading. A line without the dash is reported but still counted,
    // so the result is the number of lines less one: a heading with four items gives 4. A line
    // feed at the end of the block would add an empty line and fail the check.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].startsWith(QLatin1String("- "))) << lines[i].toStdString();
        ++n;
    }
    return n;
}

} // namespace

// --- constant tables ---

TEST(Prompts, ToneSentences)
{
    EXPECT_EQ(Prompts::toneSentence(Tone::formal), u("Make it formal and professional, still with no placeholders."));
    EXPECT_EQ(Prompts::toneSentence(Tone::friendly), u("Make it warm, friendly and casual."));
    EXPECT_EQ(Prompts::toneSentence(Tone::short_), u("Make it as short as possible while keeping the meaning."));
}

TEST(Prompts, ExampleTables)
{
    // The sizes are asserted before the fixed indexes are used, because reading a QList past its
    // end is not allowed. Index 6 needs all seven entries.
    ASSERT_EQ(Prompts::rewriteExamples().size(), 7);
    EXPECT_EQ(Prompts::rewriteExamples()[0].input, u("ami kal office e ashte parbo na, shorir ta bhalo na"));
    EXPECT_EQ(Prompts::rewriteExamples()[1].output, u("Do you have any update?"));
    EXPECT_EQ(Prompts::rewriteExamples()[2].output, u("Are you saying this is my fault?"));
    // This example asks for Bangla within its own input, and its output is in Bengali script. Its
    // user message still ends with the request for English, like the other examples in
    // RewriteListBanglaFormal, so it shows an instruction in the input overruling that line.
    EXPECT_EQ(Prompts::rewriteExamples()[6].input, u("bangla te likho: amader sathe thakar jonno dhonnobad"));
    EXPECT_EQ(Prompts::rewriteExamples()[6].output, u("আমাদের সাথে থাকার জন্য ধন্যবাদ।"));
    ASSERT_EQ(Prompts::replyExamples().size(), 2);
    EXPECT_EQ(Prompts::replyExamples()[1].receivedMessage,
              u("Dear Mr. Rahman,\nCould you please send us the signed agreement?\nThanks,\nSarah"));
    EXPECT_EQ(Prompts::replyExamples()[1].reply,
              u("Hi Sarah,\n\nThanks for following up. I'll sign the agreement and send it to you tomorrow.\n\n"
                "Best regards"));
}

// --- base prompts ---

TEST(Prompts, RewriteBasePromptShape)
{
    const QString &base = Prompts::rewriteBasePrompt();
    // QString counts UTF-16 units, which are plain characters here because the loop below admits
    // nothing but ASCII. Adding even one space to the prompt breaks this number, and the 2240 in
    // RewriteSystemPromptInEnglish has to move with it.
    EXPECT_EQ(base.size(), 2213);
    for (QChar c : base)
        ASSERT_LT(c.unicode(), 128) << "not plain ASCII";
    // The split below cuts at blank lines. Three line feeds in a row would leave the next block
    // starting with a line feed, and its startsWith check would fail.
    EXPECT_FALSE(base.contains(QLatin1String("\n\n\n")));
    EXPECT_FALSE(base.startsWith(QLatin1Char('\n')) || base.endsWith(QLatin1Char('\n')));
    const QStringList blocks = base.split(QLatin1String("\n\n"));
    // The blocks are indexed from here on, so a wrong count ends the test.
    ASSERT_EQ(blocks.size(), 4);

    EXPECT_TRUE(blocks[0].startsWith(QLatin1String("You are a writing assistant built into the user's keyboard.")));
    EXPECT_FALSE(blocks[0].contains(QLatin1Char('\n')));
    for (const char *piece : {"Bangladesh", "Banglish", "Hindi", "Urdu", "Arabic", "French", "Spanish", "German",
                              "Chinese", "Japanese", "Malay", "OUTPUT LANGUAGE", "pasted directly"})
        EXPECT_TRUE(blocks[0].contains(u(piece))) << piece;

    EXPECT_TRUE(blocks[1].startsWith(QLatin1String("The input is one of two kinds:\n1. ")));
    // Three lines are the heading and the two numbered kinds, so neither kind may be wrapped over
    // a second line.
    EXPECT_EQ(blocks[1].split(QLatin1Char('\n')).size(), 3);
    EXPECT_TRUE(blocks[1].contains(QLatin1String("\n2. ")));
    for (const char *piece : {"MESSAGE", "(the most common case)", "Do NOT", "INSTRUCTION", "\"X ke bolo ...\"",
                              "\"client ke bolo...\"", "\"email likho...\"", "\"linkedin post likho...\""})
        EXPECT_TRUE(blocks[1].contains(u(piece))) << piece;

    EXPECT_TRUE(blocks[2].startsWith(QLatin1String("Rules:\n")));
    // Counts the rules as lines, which means a rule has to stay on one line; a wrapped one would
    // lack the dash and raise the count.
    EXPECT_EQ(dashItems(blocks[2]), 4);
    for (const char *piece : {"\"Here is\"", "markdown fences", "[Name]", "[Client Name]", "\"Hi,\"", "subject line"})
        EXPECT_TRUE(blocks[2].contains(u(piece))) << piece;

    EXPECT_TRUE(blocks[3].startsWith(QLatin1String("Reading Banglish:\n")));
    EXPECT_EQ(dashItems(blocks[3]), 5);
    for (const char *piece :
         {"\"X ke bolo <message>\"", "(\"Hi X, ...\")", "\"tell them\"", "\"tell X\"", "\"ke\" + verb",
          "ke khawabe = who will treat us", "ke anbe = who will bring", "ke korbe = who will do",
          "ke dibe = who will give", "misti = sweets", "khawano / khawabe = treat or feed someone",
          "treat dewa = give a treat", "kaj = work", "bhai / vai = brother", "apu = sister",
          "pai nai / paini = I haven't received it", "pathaisi = I sent it", "pathao = please send",
          "\"X ke bolo ... check korte\" = ask X to check", "\"ke bolo\""})
        EXPECT_TRUE(blocks[3].contains(u(piece))) << piece;
}

TEST(Prompts, ReplyBasePromptShape)
{
    const QString &base = Prompts::replyBasePrompt();
    // A separate length from the rewrite prompt's, with the same ASCII condition. The system
    // message for a reply adds its language heading in front of this text.
    EXPECT_EQ(base.size(), 1819);
    for (QChar c : base)
        ASSERT_LT(c.unicode(), 128) << "not plain ASCII";
    EXPECT_TRUE(base.startsWith(QLatin1String("You write replies for the user to messages they received. ")));
    const QStringList blocks = base.split(QLatin1String("\n\n"));
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_FALSE(blocks[0].contains(QLatin1Char('\n')));
    EXPECT_TRUE(blocks[0].contains(QLatin1String("Bangladesh")));
    EXPECT_TRUE(blocks[0].contains(QLatin1String("Banglish (Bengali with English letters)")));
    EXPECT_FALSE(blocks[1].contains(QLatin1Char('\n'))); // the style target, on its own line
    EXPECT_TRUE(blocks[1].contains(QLatin1String("2 sentences (3 at most)")));
    EXPECT_TRUE(blocks[2].startsWith(QLatin1String("Rules:\n")));
    EXPECT_EQ(dashItems(blocks[2]), 9);
    for (const char *piece :
         {"output language given below", "\"Hello\"", "\"Hi\"", "(\"Hi Sarah,\")", "kal = tomorrow", "aj = today",
          "porshu = the day after tomorrow", "\"pathacchi kal\" = I'll send it tomorrow",
          "\"Thank you for your message\"", "\"I'm so glad\"", "\"I hope this helps\"",
          "\"Please don't hesitate to reach out\"", "If no idea is given", "TO the user", "(\"Hi Jorvan\", \"Dear Sir\")",
          "(\"Best regards\")", "\"I\"", "\"we\"", "no notes"})
        EXPECT_TRUE(blocks[2].contains(u(piece))) << piece;
}

// --- rewrite ---

TEST(Prompts, RewriteSystemPromptInEnglish)
{
    const QString system = Prompts::rewriteSystemPrompt(lang("en"));
    EXPECT_EQ(system, QLatin1String("OUTPUT LANGUAGE: English.\n\n") + Prompts::rewriteBasePrompt());
    // The heading with its two line feeds is 27 characters long, and 2213 + 27 = 2240.
    EXPECT_EQ(system.size(), 2240);
    EXPECT_FALSE(system.contains(QLatin1String("Every answer must be written in this language")));
    EXPECT_FALSE(system.contains(bengaliSentence));
}

TEST(Prompts, RewriteSystemPromptInOtherLanguages)
{
    for (const OutputLanguage &language : OutputLanguage::all()) {
        // English is left out because its heading has no further sentence, as the test before this
        // one shows.
        if (language.id == QLatin1String("en"))
            continue;
        const QString system = Prompts::rewriteSystemPrompt(language);
        // The other ten languages get a sentence that overrules the English of the examples. The
        // language enters by its prompt text, not by its id or label, so Bangla is named together
        // with its script.
        EXPECT_EQ(system, QLatin1String("OUTPUT LANGUAGE: ") + language.prompt
                              + QLatin1String(". Every answer must be written in this language, even though the "
                                              "examples below are in English.\n\n")
                              + Prompts::rewriteBasePrompt())
            << language.id.toStdString();
    }
    EXPECT_TRUE(Prompts::rewriteSystemPrompt(lang("bn"))
                    .startsWith(u("OUTPUT LANGUAGE: Bangla, in Bengali script (বাংলা). Every answer must be written "
                                  "in this language, even though the examples below are in English.\n\n")));
    // The rule about Bengali letters belongs to the last user message, so the system prompt must
    // not repeat it.
    EXPECT_FALSE(Prompts::rewriteSystemPrompt(lang("bn")).contains(bengaliSentence));
    // Only the id "en" is special: a record with another id but the English prompt is not.
    const OutputLanguage odd{u("xx"), u("English"), u("English")};
    EXPECT_TRUE(Prompts::rewriteSystemPrompt(odd).startsWith(u("OUTPUT LANGUAGE: English. Every answer")));
}

TEST(Prompts, RewriteUserMessage)
{
    // The expected text is the input, a blank line, a tone line if there is a tone, and the
    // language line. A missing language gives the same result as English. The input isn't trimmed:
    // the row that ends in a line feed shows three in a row, its own and the two of the separator.
    const struct {
        const char *input;
        std::optional<Tone> tone;
        std::optional<OutputLanguage> language;
        const char *expected;
    } cases[] = {
        {"tomar ki kono update ache?", noTone, std::nullopt,
         "User input:\ntomar ki kono update ache?\n\nWrite the final text in English."},
        {"tomar ki kono update ache?", noTone, lang("en"),
         "User input:\ntomar ki kono update ache?\n\nWrite the final text in English."},
        {"  keep  spaces \n", noTone, lang("fr"), "User input:\n  keep  spaces \n\n\nWrite the final text in French."},
        {"hi", Tone::friendly, lang("ja"),
         "User input:\nhi\n\nTone: Make it warm, friendly and casual.\nWrite the final text in Japanese (日本語)."},
        {"hi", Tone::short_, std::nullopt,
         "User input:\nhi\n\nTone: Make it as short as possible while keeping the meaning.\nWrite the final text in "
         "English."},
        {"ami asbo", noTone, lang("bn"),
         "User input:\nami asbo\n\nWrite the final text in Bangla, in Bengali script (বাংলা). Use Bengali letters "
         "only (বাংলা হরফ), never English letters: Bangla output is never Banglish."},
        {"", noTone, std::nullopt, "User input:\n\n\nWrite the final text in English."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Prompts::rewriteUserMessage(u(c.input), c.tone, c.language), u(c.expected)) << c.expected;
    // A plain request is four lines.
    EXPECT_EQ(Prompts::rewriteUserMessage(u("tomar ki kono update ache?")).split(QLatin1Char('\n')),
              (QStringList{u("User input:"), u("tomar ki kono update ache?"), QString(),
                           u("Write the final text in English.")}));
}

TEST(Prompts, RewriteListBanglaFormal)
{
    // varnelo --language bn --tone formal "ami kal office e ashte parbo na"
    const ChatMessages messages = rewriteMessages(u("ami kal office e ashte parbo na"), Tone::formal, lang("bn"));
    // One system message, seven example pairs and the request make 1 + 2 * 7 + 1 = 16. The fixed
    // indexes below rely on it.
    ASSERT_EQ(messages.size(), 16);
    EXPECT_EQ(roles(messages), u("system user assistant user assistant user assistant user assistant user assistant "
                                 "user assistant user assistant user"));
    EXPECT_EQ(messages[0].content, Prompts::rewriteSystemPrompt(lang("bn")));
    // Pair i sits at 1 + 2 * i and 2 + 2 * i, so i = 0 gives messages 1 and 2, and i = 6 gives 13
    // and 14. The examples ask for English and carry no tone, even though this request is formal
    // and in Bangla.
    for (qsizetype i = 0; i < 7; ++i) {
        const Prompts::RewriteExample &example = Prompts::rewriteExamples()[i];
        EXPECT_EQ(messages[1 + 2 * i].content, QLatin1String("User input:\n") + example.input
                                                    + QLatin1String("\n\nWrite the final text in English."));
        EXPECT_EQ(messages[2 + 2 * i].content, example.output);
    }
    EXPECT_EQ(messages[15].content,
              u("User input:\nami kal office e ashte parbo na\n\n"
                "Tone: Make it formal and professional, still with no placeholders.\n"
                "Write the final text in Bangla, in Bengali script (বাংলা). Use Bengali letters only (বাংলা হরফ), "
                "never English letters: Bangla output is never Banglish."));
}

TEST(Prompts, ToneLineOnlyInTheFinalUserMessage)
{
    for (const OutputLanguage &language : OutputLanguage::all()) {
        for (const std::optional<Tone> &tone : everyTone()) {
            const ChatMessages messages = rewriteMessages(u("ami asbo"), tone, language);
            ASSERT_EQ(messages.size(), 16);
            // The first 15 messages include the system prompt, so the base prompt itself must not
            // contain the word Tone followed by a colon and a space either.
            for (qsizetype i = 0; i < 15; ++i)
                EXPECT_FALSE(messages[i].content.contains(QLatin1String("Tone: "))) << i;
            const QString &last = messages[15].content;
            if (!tone) {
                EXPECT_FALSE(last.contains(QLatin1String("Tone: ")));
                continue;
            }
            // Searching for the neighbouring line feeds too fixes the place of the tone: after the
            // blank line that ends the input, and directly above the language line.
            const QString line = QLatin1String("\n\nTone: ") + Prompts::toneSentence(*tone)
                + QLatin1String("\nWrite the final text in ");
            EXPECT_TRUE(last.contains(line)) << last.toStdString();
        }
    }
}

TEST(Prompts, BengaliLettersSentenceOnlyInTheFinalBanglaMessage)
{
    for (const OutputLanguage &language : OutputLanguage::all()) {
        for (const std::optional<Tone> &tone : everyTone()) {
            const ChatMessages messages = rewriteMessages(u("ami asbo"), tone, language);
            for (qsizetype i = 0; i < 15; ++i)
                EXPECT_FALSE(messages[i].content.contains(QLatin1String("Bengali letters"))) << i;
            // endsWith fixes the place of the sentence and the count below its number. Together
            // they rule out a second copy earlier in the message, which endsWith alone would miss.
            EXPECT_EQ(messages[15].content.endsWith(bengaliSentence), language.id == QLatin1String("bn"))
                << language.id.toStdString();
            EXPECT_EQ(messages[15].content.count(QLatin1String("Bengali letters")),
                      language.id == QLatin1String("bn") ? 1 : 0);
        }
    }
}

TEST(Prompts, EmptyRewriteInputIsTheWarmUp)
{
    const ChatMessages warmUp = Prompts::warmUpMessages();
    // The warm-up has to equal a real English request with empty input and no tone, message by
    // message, not just in length.
    const ChatMessages direct = rewriteMessages(QString(), noTone, lang("en"));
    ASSERT_EQ(warmUp.size(), 16);
    ASSERT_EQ(direct.size(), 16);
    for (qsizetype i = 0; i < 16; ++i)
        EXPECT_TRUE(sameMessage(warmUp[i], direct[i])) << i;
    // With nothing between them, the line feed after the heading and the two of the separator
    // meet, which makes three. A fourth would mean that the empty input had added a line of its
    // own.
    EXPECT_EQ(warmUp[15].content, u("User input:\n\n\nWrite the final text in English."));
    EXPECT_TRUE(warmUp[15].content.startsWith(QLatin1String("User input:\n\n\nWrite")));
    EXPECT_FALSE(warmUp[15].content.contains(QLatin1String("\n\n\n\n")));
    EXPECT_TRUE(warmUp[0].content.startsWith(QLatin1String("OUTPUT LANGUAGE: English.\n\n")));
}

TEST(Prompts, ExamplesAreIdenticalForEveryLanguageAndTone)
{
    // The input differs from the one used in the loop, so the comparison also shows that the
    // user's text doesn't leak into the examples.
    const ChatMessages reference = rewriteMessages(u("x"), noTone, lang("en"));
    const ChatMessages replyReference = replyMessages(u("m"), u("i"), noTone, u("English"));
    for (const OutputLanguage &language : OutputLanguage::all()) {
        for (const std::optional<Tone> &tone : everyTone()) {
            const ChatMessages messages = rewriteMessages(u("something else"), tone, language);
            // Leaves out message 0, which names the language, and message 15, which holds the
            // request. The 14 in between are the seven pairs.
            for (qsizetype i = 1; i < 15; ++i)
                EXPECT_TRUE(sameMessage(messages[i], reference[i])) << language.id.toStdString() << " " << i;
            const ChatMessages replies = replyMessages(u("other"), u("idea"), tone, language.prompt);
            // The same bounds for a reply: 0 and 5 vary, and messages 1 to 4 are the two pairs.
            for (qsizetype i = 1; i < 5; ++i)
                EXPECT_TRUE(sameMessage(replies[i], replyReference[i])) << language.id.toStdString() << " " << i;
        }
    }
}

// --- reply ---

TEST(Prompts, ReplyUserMessage)
{
    // An empty idea is replaced by the note in brackets, but an idea of two spaces is not empty:
    // it is kept as it is, which gives three spaces after the colon. The language is a plain
    // prompt text here, not an OutputLanguage record.
    const struct { const char *received, *idea, *language, *expected; } cases[] = {
        {"Are you free?", "ha", "English", "Received message:\nAre you free?\n\nMy idea: ha\n\nWrite my reply in English."},
        {"Are you free?", "", "English",
         "Received message:\nAre you free?\n\nMy idea: (none, suggest a reply)\n\nWrite my reply in English."},
        {"Are you free?", "  ", "French", "Received message:\nAre you free?\n\nMy idea:   \n\nWrite my reply in French."},
        {"a\nb", "kal", "Bangla, in Bengali script (বাংলা)",
         "Received message:\na\nb\n\nMy idea: kal\n\nWrite my reply in Bangla, in Bengali script (বাংলা)."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Prompts::replyUserMessage(u(c.received), u(c.idea), u(c.language)), u(c.expected)) << c.expected;
}

TEST(Prompts, ReplyList)
{
    const QString bangla = lang("bn").prompt;
    const ChatMessages messages = replyMessages(u("Can you send the file?"), u("kal pathabo"), noTone, bangla);
    // One system message, two example pairs and the request make 1 + 2 * 2 + 1 = 6.
    ASSERT_EQ(messages.size(), 6);
    EXPECT_EQ(roles(messages), u("system user assistant user assistant user"));
    EXPECT_EQ(messages[0].content, QLatin1String("OUTPUT LANGUAGE: ") + bangla + QLatin1String(".\n\n")
                                       + Prompts::replyBasePrompt());
    // Unlike the rewrite heading, the reply heading has no sentence that overrules the examples,
    // even when the language is Bangla.
    EXPECT_FALSE(messages[0].content.contains(QLatin1String("Every answer must be written in this language")));
    EXPECT_EQ(messages[1].content,
              u("Received message:\nAre you coming to the office tomorrow? We have the client demo at 11.\n\n"
                "My idea: ha ashbo, 10:30 er moddhe pouche jabo\n\nWrite my reply in English."));
    EXPECT_EQ(messages[2].content, Prompts::replyExamples()[0].reply);
    EXPECT_EQ(messages[3].content,
              u("Received message:\nDear Mr. Rahman,\nCould you please send us the signed agreement?\nThanks,\nSarah"
                "\n\nMy idea: kal sign kore pathabo\n\nWrite my reply in English."));
    EXPECT_EQ(messages[4].content, Prompts::replyExamples()[1].reply);
    EXPECT_EQ(messages[5].content,
              u("Received message:\nCan you send the file?\n\nMy idea: kal pathabo\n\n"
                "Write my reply in Bangla, in Bengali script (বাংলা)."));
    // Replies in Bangla don't get the extra sentence that rewrites do. The base prompt speaks of
    // Bengali with English letters, which doesn't match this phrase, so the system message passes
    // as well.
    for (const ChatMessage &m : messages)
        EXPECT_FALSE(m.content.contains(QLatin1String("Bengali letters")));
    // English has no special case in the reply system prompt.
    EXPECT_EQ(replyMessages(u("m"), u("i"), noTone, u("English"))[0].content,
              QLatin1String("OUTPUT LANGUAGE: English.\n\n") + Prompts::replyBasePrompt());
}

TEST(Prompts, ReplyWithEmptyIdeaAndTone)
{
    const ChatMessages suggestion = replyMessages(u("Lunch?"), QString(), noTone, u("English"));
    EXPECT_EQ(suggestion[5].content,
              u("Received message:\nLunch?\n\nMy idea: (none, suggest a reply)\n\nWrite my reply in English."));
    for (Tone tone : allTones()) {
        const ChatMessages messages = replyMessages(u("Lunch?"), QString(), tone, u("English"));
        ASSERT_EQ(messages.size(), 6);
        // In a reply the tone comes after the language line, whereas a rewrite puts it before.
        // Comparing with the message without a tone shows that the tone adds this one line and
        // changes nothing else.
        EXPECT_EQ(messages[5].content, suggestion[5].content + QLatin1String("\nTone: ") + Prompts::toneSentence(tone));
        EXPECT_FALSE(messages[5].content.endsWith(QLatin1Char('\n')));
        // Covers the system message and both example pairs, so the tone of the request may not
        // show up in the examples.
        for (qsizetype i = 0; i < 5; ++i)
            EXPECT_FALSE(messages[i].content.contains(QLatin1String("Tone: "))) << i;
    }
}

// --- explanation ---

TEST(Prompts, ExplainList)
{
    const QString bangla = lang("bn").prompt;
    // The language is named inside the sentence, with no separate heading in front, and the prompt
    // forbids answering a question found in the message.
    EXPECT_EQ(Prompts::explainSystemPrompt(bangla),
              u("Give the meaning of the message below in Bangla, in Bengali script (বাংলা), like a short, natural "
                "translation of what it says (1-2 sentences). If the message asks a question, translate the question "
                "itself; never answer it. Do not add advice, background, or what the reader should do. Output only "
                "the meaning."));
    // Has spaces at both ends, a CRLF, a blank line and a trailing line feed. The user message
    // must equal it exactly, so trimming or changing the line endings would fail.
    const QString received = u("  Dear Sir,\r\nPlease confirm.\n\n  Thanks  \n");
    const ChatMessages messages = Prompts::explainMessages(received, bangla);
    // An explanation has no example pairs: the system message is followed directly by the received
    // text, with no heading or language line added to it.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(roles(messages), u("system user"));
    EXPECT_EQ(messages[0].content, Prompts::explainSystemPrompt(bangla));
    EXPECT_EQ(messages[1].content, received);
}

// --- JSON ---

TEST(Prompts, JsonArrayOfRoleAndContent)
{
    const ChatMessages messages = Prompts::explainMessages(u("হ্যালো \"x\"\n"), u("English"));
    const QJsonArray array = Prompts::toJson(messages);
    ASSERT_EQ(array.size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        const QJsonObject object = array[i].toObject();
        // QJsonObject returns its keys sorted, so content comes before role whatever the order of
        // insertion. Comparing the whole list also rules out a third key.
        EXPECT_EQ(object.keys(), (QStringList{u("content"), u("role")}));
        EXPECT_EQ(object.value(u("role")).toString(), messages[i].role);
        EXPECT_EQ(object.value(u("content")).toString(), messages[i].content);
    }
    // An empty list gives an empty array, and the full warm-up list below keeps its 16 entries, so
    // no message is dropped or merged on the way to JSON, not even one with an empty input.
    EXPECT_TRUE(Prompts::toJson({}).isEmpty());
    EXPECT_EQ(Prompts::toJson(Prompts::warmUpMessages()).size(), 16);
}
