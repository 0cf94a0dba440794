/*
 * Runs cleanOutput over tables of raw answers and the exact text expected back. The rows show five
 * steps in a fixed order: cut complete think blocks, trim, strip one outer code fence, strip one
 * pair of plain double quotes, trim again. The first four tests take the steps by kind,
 * StepsRunInOrder uses inputs whose result depends on the order, and LargeAnswer calls cleanOutput
 * directly on a long text.
 */
#include "OutputCleaning.h"

#include <gtest/gtest.h>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

struct Case
{
    const char *name;
    const char *input;
    const char *expected;
};

void check(std::initializer_list<Case> cases)
{
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing row. The
    // source position is the same for all rows, so c.name is what tells them apart.
    for (const Case &c : cases)
        EXPECT_EQ(cleanOutput(u(c.input)).toStdString(), c.expected) << c.name;
}

} // namespace

TEST(CleanOutput, ReasoningBlocks)
{
    // A block runs from an opening tag to the first closing tag after it. In the nested row the
    // cut therefore takes both opening tags with a and b, and leaves c with a lone closing tag,
    // which stays as text.
    check({
        {"block then answer", "<think>\nfirst\nsecond\n</think>\n\nHello there.\n", "Hello there."},
        {"two blocks keep the text between", "<think>a</think>middle<think>b\nc</think>", "middle"},
        {"text around blocks", "A <think>x</think>B<think>y</think> C", "A B C"},
        {"unclosed tag stays", "<think>still thinking\nanswer", "<think>still thinking\nanswer"},
        {"closing tag alone stays", "answer</think>", "answer</think>"},
        {"nested opening ends at first close", "<think>a<think>b</think>c</think>", "c</think>"},
        {"empty block", "<think></think>ok", "ok"},
        {"tags are case-sensitive", "<THINK>x</THINK>ok", "<THINK>x</THINK>ok"},
        {"block in the middle of a line", "Yes<think>\n</think>, sure", "Yes, sure"},
    });
}

TEST(CleanOutput, Trimming)
{
    check({
        {"empty", "", ""},
        {"only white space", " \t\n\r\n ", ""},
        {"only a block", "<think>x</think>", ""},
        {"both ends", "\n\n  Hello\tworld \n", "Hello\tworld"},
        {"no-break space and ideographic space", "\u00a0\u3000Hi\u2029\u0085", "Hi"},
        {"inner lines kept", " a\n\nb ", "a\n\nb"},
    });
}

TEST(CleanOutput, CodeFences)
{
    // Letters straight after the three back-ticks count as the language, then one line feed goes
    // if it comes next. The c++ row loses the c alone and keeps ++. A closing fence is dropped,
    // with one line feed before it, when it ends the text; a missing one doesn't keep the opening
    // fence from going.
    check({
        {"fence with language word", "```markdown\nHello\nWorld\n```", "Hello\nWorld"},
        {"fence without language", "```\nbody\n```", "body"},
        {"fence without line breaks", "```\nbody```", "body"},
        {"a word after the fence is taken for its language", "```body```", ""},
        {"language word then text on the line", "```text body\n```", "body"},
        {"language word of letters only", "```c++\nx\n```", "++\nx"},
        {"fence after trimming", "  \n```json\n{\"a\": 1}\n```\n  ", "{\"a\": 1}"},
        {"opening fence only", "```python\nprint(1)", "print(1)"},
        {"fence in the middle stays", "Use this:\n```\ncode\n```", "Use this:\n```\ncode\n```"},
        {"fence at the end stays", "Text ```", "Text ```"},
        {"back-ticks inside stay", "a ``` b", "a ``` b"},
        {"only one line feed removed at each end", "```\n\nbody\n\n```", "body"},
        {"closing fence must end the text", "```\nbody\n```\nmore", "body\n```\nmore"},
        {"four back-ticks", "````\nx\n````", "`\nx\n`"},
        {"fence then think block", "<think>plan</think>\n```md\nDone\n```", "Done"},
    });
}

TEST(CleanOutput, SurroundingQuotes)
{
    // The pair goes when the text starts and ends with a quote and holds no quote in between. A
    // lone quote can't serve as both ends, and in the row of three the middle one blocks the
    // removal.
    check({
        {"quoted text loses its pair", "\"Hello there\"", "Hello there"},
        {"inner quotes keep all", "\"a\" b \"c\"", "\"a\" b \"c\""},
        {"quote words quote words quote", "\"Hi\" she said \"bye", "\"Hi\" she said \"bye"},
        {"one quote stays", "\"", "\""},
        {"two quotes become empty", "\"\"", ""},
        {"three quotes stay", "\"\"\"", "\"\"\""},
        {"only leading quote", "\"Hello", "\"Hello"},
        {"typographic quotes untouched", "\u201cHello\u201d", "\u201cHello\u201d"},
        {"single quotes untouched", "'Hello'", "'Hello'"},
        {"inside trimmed afterwards", "\" Hello \"", "Hello"},
        {"quotes after trimming", "\n \"Hi\" \n", "Hi"},
        {"quotes inside a fence", "```\n\"Hi\"\n```", "Hi"},
        {"Bengali inside quotes", "\"আমি আসব\"", "আমি আসব"},
        {"a quote carrying a combining mark is not a quote", "\"\u0301Hi\"", "\"\u0301Hi\""},
    });
}

TEST(CleanOutput, StepsRunInOrder)
{
    check({
        // Step 1 before 3: the fence is found only once the block is gone.
        {"block hides the fence", "<think>x</think>\n```\nA\n```", "A"},
        // Step 3 runs once: a fence inside a fence keeps the inner one.
        {"fence inside a fence", "```\n```\nA\n```\n```", "```\nA\n```"},
        // Step 3 before 4: quotes inside a fence go.
        {"fenced quotes", "```text\n\"A\"\n```", "A"},
        // Step 4 before 5: a fence inside quotes stays (the text starts with a quote at step 3).
        {"quoted fence", "\"```\nA\n```\"", "```\nA\n```"},
        // Step 2 only before 3: white space inside the fence is trimmed by step 5.
        {"blank lines in the fence", "```\n\n  A  \n\n```", "A"},
        // Quotes are removed once only.
        {"double-quoted text", "\"\"A\"\"", "\"\"A\"\""},
        // A think block produced inside a fence is still removed (step 1 sees the whole text).
        {"block inside a fence", "```\n<think>x</think>A\n```", "A"},
        // Trimming at step 2 lets the quotes be found although spaces surround them.
        {"spaces then quotes then block", "  \"A\"  <think>x</think>", "A"},
    });
}

TEST(CleanOutput, LargeAnswer)
{
    QString body;
    for (int i = 0; i < 2000; ++i)
        body += QStringLiteral("Line %1 of the answer, with some words.\n").arg(i);
    // The last line of body already ends in a line feed, so the closing fence stands on its own
    // line and takes that line feed with it. What remains equals body.trimmed().
    const QString text = QStringLiteral("<think>\n") + QString(5000, QLatin1Char('r')) + QStringLiteral("\n</think>\n")
        + QStringLiteral("```markdown\n") + body + QStringLiteral("```");
    EXPECT_EQ(cleanOutput(text), body.trimmed());
}
