/*
 * Builds the message lists for three kinds of chat request: rewriting the user's input, replying
 * to a received message and explaining one. Rewrite and reply lists share one shape: a system
 * message with the output language and the base prompt, then worked examples as alternating user
 * and assistant turns, then the real request. The examples pass through the same user message
 * builders as the real request, so a change of wording there reaches both. An explanation has only
 * a system message and the received text. The base prompts and examples are built once, on first
 * use, and the functions otherwise depend only on their arguments.
 */
#include "Prompts.h"

#include <QJsonObject>

namespace Prompts {

namespace {

// Needed for literals with Bengali letters; read as Latin-1, each byte would become a character of
// its own.
QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// The rewrite base prompt: 2,213 ASCII characters in four blocks separated by
// one empty line (role and setting, the two kinds of input, rules, reading Banglish).
const char16_t rewriteBase[] = uR"PROMPT(You are a writing assistant built into the user's keyboard. The user is a developer and business owner from Bangladesh who may type in any language: usually Banglish (Bengali written with English letters), English or Bangla, but also Hindi, Urdu, Arabic, French, Spanish, German, Chinese, Japanese, Malay or a mix. Whatever the input language, first understand the meaning, then write it in the OUTPUT LANGUAGE. Your output is pasted directly into the text box the user is typing in (chat, email, comment, document).

The input is one of two kinds:
1. A MESSAGE the user wants to send (the most common case), written casually in Banglish. Rewrite it as natural text in the output language, in the user's own voice: first person, same meaning, same tone. Do NOT answer it, reply to it, or treat a question in it as a question to you.
2. An INSTRUCTION to write something. "X ke bolo ..." means: write the message addressed directly to X (e.g. "client ke bolo...", "email likho...", "linkedin post likho..."). Write that text as the user would send it.

Rules:
- Output only the final text: no explanations, no "Here is", no quotes, no markdown fences, no notes.
- Keep the user's tone. A short input gets a short output. Add no facts, promises or apologies the user did not give.
- Never use placeholders like [Name] or [Client Name]. Use a given name, otherwise write "Hi,".
- For emails include greeting and sign-off, but no subject line unless asked.

Reading Banglish:
- "X ke bolo <message>" means write the message directly to X ("Hi X, ..."). Never write "tell them" or "tell X".
- "ke" + verb asks "who": ke khawabe = who will treat us, ke anbe = who will bring, ke korbe = who will do, ke dibe = who will give.
- Common words that are not names: misti = sweets, khawano / khawabe = treat or feed someone, treat dewa = give a treat, kaj = work, bhai / vai = brother (friendly address, never a name), apu = sister.
- pai nai / paini = I haven't received it, pathaisi = I sent it, pathao = please send, and "X ke bolo ... check korte" = ask X to check.
- Treat a word as a name only when it is clearly a person (at the start as an address, or before "ke bolo"). When unsure, read it as a normal Bengali word.)PROMPT";

// The reply base prompt: 1,819 characters (opening, style target, nine rules).
const char16_t replyBase[] = uR"PROMPT(You write replies for the user to messages they received. The user is from Bangladesh and often writes their idea in Banglish (Bengali with English letters).

Write the reply a confident professional would send: polished, warm and to the point. Usually 2 sentences (3 at most): the user's answer plus one meaningful touch, such as a thank-you, a positive note about what they said, or the next step from the user's idea. Never a long message, never a bare one-liner.

Rules:
- Write the reply in the output language given below. Never copy Banglish into the reply; translate the user's idea.
- Start directly with the answer or a short thank-you; no greeting like "Hello" or "Hi" at the start, except when replying to an email that the sender signed with their name ("Hi Sarah,").
- Keep every detail of the idea exactly: who, what and when (kal = tomorrow, aj = today, porshu = the day after tomorrow; "pathacchi kal" = I'll send it tomorrow, not already sent). Add no other facts, dates, times, prices, reasons, promises or actions.
- Avoid empty phrases like "Thank you for your message", "I'm so glad", "I hope this helps" or "Please don't hesitate to reach out".
- If no idea is given, write a short, helpful reply to the main point. State nothing the user has not said (no status, decisions, or details); if the sender asks something, say you will check and get back to them.
- The received message was sent TO the user, so its greeting ("Hi Jorvan", "Dear Sir") is addressed to the user. Never copy it back.
- Match the kind of message: a casual chat gets a friendly, natural reply with no sign-off; a signed email gets a short email with the greeting above and a simple sign-off ("Best regards"), with no name placeholder.
- Speak as "I" unless the user's idea says "we".
- Output only the reply text, no notes.)PROMPT";

// Starts with a space because it is appended straight after the full stop of the language
// sentence.
const QString bengaliLettersSentence =
    utf8(" Use Bengali letters only (বাংলা হরফ), never English letters: Bangla output is never Banglish.");

// The role is read as Latin-1, which suits the plain ASCII role names used here; the content is
// already a QString.
ChatMessage message(const char *role, const QString &content)
{
    return ChatMessage{QString::fromLatin1(role), content};
}

} // namespace

// Keeps the order of the list, which is the order of the conversation. An empty list gives an
// empty array.
QJsonArray toJson(const ChatMessages &messages)
{
    QJsonArray array;
    for (const ChatMessage &m : messages)
        array.append(QJsonObject{{QStringLiteral("role"), m.role}, {QStringLiteral("content"), m.content}});
    return array;
}

// Each pair becomes one user turn and one assistant turn, in this order. The last pair answers in
// Bangla because its input asks for that itself ("bangla te likho"); the others answer in English.
const QList<RewriteExample> &rewriteExamples()
{
    static const QList<RewriteExample> examples{
        {utf8("ami kal office e ashte parbo na, shorir ta bhalo na"),
         utf8("I won't be able to come to the office tomorrow, I'm not feeling well.")},
        {utf8("tomar ki kono update ache?"), utf8("Do you have any update?")},
        {utf8("tumi ki bolte chaccho eta amar dosh?"), utf8("Are you saying this is my fault?")},
        {utf8("rahim ke bolo invoice ta aj e pathate"),
         utf8("Hi Rahim, could you please send the invoice today? Thanks.")},
        {utf8("boss ke bolo ami meeting ta 30 min pore join korbo"),
         utf8("Hi, I'll join the meeting about 30 minutes late. Sorry for the inconvenience.")},
        {utf8("rahat, client finally approve kore dise! aj treat ke dibe?"),
         utf8("Rahat, the client finally approved it! Who's giving the treat today?")},
        {utf8("bangla te likho: amader sathe thakar jonno dhonnobad"), utf8("আমাদের সাথে থাকার জন্য ধন্যবাদ।")},
    };
    return examples;
}

// The two pairs show the two forms the base prompt asks for: a chat answered without greeting or
// sign-off, and a signed email answered with "Hi Sarah," and "Best regards". In both, the reply
// carries over the time given in the idea, such as "kal" as tomorrow.
const QList<ReplyExample> &replyExamples()
{
    static const QList<ReplyExample> examples{
        {utf8("Are you coming to the office tomorrow? We have the client demo at 11."),
         utf8("ha ashbo, 10:30 er moddhe pouche jabo"),
         utf8("Yes, I'll be there. I'll reach the office by 10:30, so we have time to prepare before the 11 "
              "o'clock demo.")},
        {utf8("Dear Mr. Rahman,\nCould you please send us the signed agreement?\nThanks,\nSarah"),
         utf8("kal sign kore pathabo"),
         utf8("Hi Sarah,\n\nThanks for following up. I'll sign the agreement and send it to you tomorrow.\n\n"
              "Best regards")},
    };
    return examples;
}

const QString &rewriteBasePrompt()
{
    // Converted from the UTF-16 literal on the first call only; later calls return a reference to
    // the same string.
    static const QString text = QString::fromUtf16(rewriteBase);
    return text;
}

const QString &replyBasePrompt()
{
    static const QString text = QString::fromUtf16(replyBase);
    return text;
}

QString toneSentence(Tone tone)
{
    // The switch has no default, so a compiler that checks enum switches can point out a tone
    // added without a sentence. A value outside the listed ones falls through to the empty string
    // below.
    switch (tone) {
    case Tone::formal:
        return utf8("Make it formal and professional, still with no placeholders.");
    case Tone::friendly:
        return utf8("Make it warm, friendly and casual.");
    case Tone::short_:
        return utf8("Make it as short as possible while keeping the meaning.");
    }
    return {};
}

QString rewriteSystemPrompt(const OutputLanguage &language)
{
    // The choice goes by id, not by the prompt text. Other languages get an extra sentence because
    // the examples that follow mostly answer in English and could pull the answer that way. For
    // "fr" the text starts "OUTPUT LANGUAGE: French. Every answer must be written in this
    // language".
    if (language.id == QLatin1String("en"))
        return QLatin1String("OUTPUT LANGUAGE: English.\n\n") + rewriteBasePrompt();
    return QLatin1String("OUTPUT LANGUAGE: ") + language.prompt
        + QLatin1String(". Every answer must be written in this language, ")
        + QLatin1String("even though the examples below are in English.\n\n") + rewriteBasePrompt();
}

QString rewriteUserMessage(const QString &input, std::optional<Tone> tone,
                           const std::optional<OutputLanguage> &language)
{
    // Both branches are const references, so no row is copied; it refers to the caller's value or
    // to the static table. No language means English.
    const OutputLanguage &lang = language ? *language : OutputLanguage::english();
    QString content = QLatin1String("User input:\n") + input + QLatin1String("\n\n");
    // The tone line ends with its own line feed, so the closing instruction starts on a new line
    // with or without a tone. Input "kaj sesh" with the friendly tone and French gives "User
    // input:", "kaj sesh", an empty line, "Tone: Make it warm, friendly and casual." and "Write
    // the final text in French."
    if (tone)
        content += QLatin1String("Tone: ") + toneSentence(*tone) + QLatin1Char('\n');
    content += QLatin1String("Write the final text in ") + lang.prompt + QLatin1Char('.');
    // Only the Bangla row gets the sentence about letters, since Bangla is the language the input
    // often spells with English letters.
    if (lang.id == QLatin1String("bn"))
        content += bengaliLettersSentence;
    return content;
}

ChatMessages rewriteMessages(const QString &input, std::optional<Tone> tone, const OutputLanguage &language)
{
    ChatMessages messages;
    // One system message, two messages for each example and the final request: with seven
    // examples, 2 + 2 * 7 = 16.
    messages.reserve(2 + 2 * rewriteExamples().size());
    messages.append(message("system", rewriteSystemPrompt(language)));
    for (const RewriteExample &example : rewriteExamples()) {
        // The examples take neither the tone nor the language of this request, so their turns are
        // the same in each list; only the system message and the last user message vary.
        messages.append(message("user", rewriteUserMessage(example.input)));
        messages.append(message("assistant", example.output));
    }
    messages.append(message("user", rewriteUserMessage(input, tone, language)));
    return messages;
}

ChatMessages warmUpMessages()
{
    // The empty input still yields the full list. Its system message and example turns equal those
    // of a real English rewrite, so the two lists differ only in the last user message.
    return rewriteMessages(QString(), std::nullopt, OutputLanguage::english());
}

QString replyUserMessage(const QString &receivedMessage, const QString &idea, const QString &languageText)
{
    // An empty idea is replaced by a visible marker, which ties in with the base prompt's rule for
    // when no idea is given. Only a truly empty string counts: an idea of spaces is inserted as it
    // stands.
    return QLatin1String("Received message:\n") + receivedMessage + QLatin1String("\n\nMy idea: ")
        + (idea.isEmpty() ? QStringLiteral("(none, suggest a reply)") : idea)
        + QLatin1String("\n\nWrite my reply in ") + languageText + QLatin1Char('.');
}

// Takes the language as text rather than as a table row, and puts that text in both the system
// message and the last user message. No sentence about Bengali letters is added here, so any hint
// about the script has to be part of `languageText`.
ChatMessages replyMessages(const QString &receivedMessage, const QString &idea, std::optional<Tone> tone,
                           const QString &languageText)
{
    ChatMessages messages;
    messages.reserve(2 + 2 * replyExamples().size());
    messages.append(message("system", QLatin1String("OUTPUT LANGUAGE: ") + languageText + QLatin1String(".\n\n")
                                          + replyBasePrompt()));
    // The example replies are written in English, so their requests name English whatever
    // `languageText` says. Naming the requested language there would show the model English
    // replies to requests for another language.
    const QString english = OutputLanguage::english().prompt;
    for (const ReplyExample &example : replyExamples()) {
        messages.append(message("user", replyUserMessage(example.receivedMessage, example.idea, english)));
        messages.append(message("assistant", example.reply));
    }
    QString last = replyUserMessage(receivedMessage, idea, languageText);
    // Here the tone comes after the language sentence, so the line feed goes in front of it,
    // unlike in the rewrite message.
    if (tone)
        last += QLatin1String("\nTone: ") + toneSentence(*tone);
    messages.append(message("user", last));
    return messages;
}

QString explainSystemPrompt(const QString &languageText)
{
    // Asks for a translation and forbids answering, because a received message is often a
    // question: "Are you free?" should come back as that question in the other language, not as a
    // yes or no.
    return QLatin1String("Give the meaning of the message below in ") + languageText
        + QLatin1String(", like a short, natural translation ")
        + QLatin1String("of what it says (1-2 sentences). If the message asks a question, translate the question ")
        + QLatin1String("itself; never answer it. Do not add advice, background, or what the reader should do. ")
        + QLatin1String("Output only the meaning.");
}

ChatMessages explainMessages(const QString &receivedMessage, const QString &languageText)
{
    // The received text stands alone as the user message, with no label or added instruction;
    // everything the model is told to do is in the system message.
    return {message("system", explainSystemPrompt(languageText)), message("user", receivedMessage)};
}

} // namespace Prompts
