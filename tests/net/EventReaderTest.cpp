/*
 * Checks that a body arriving in arbitrary pieces becomes the same lines and the same StreamEvents
 * as when it arrives whole. LineSplitter is driven directly, while SseReader and NdjsonReader run
 * through readInPieces, which feeds a new reader, finishes it and returns the events it appended.
 * expectSameForEveryChunking repeats that over many ways of cutting one body. finish has to follow
 * the last feed, since a last line without a terminator is only complete then.
 */
#include "LineSplitter.h"
#include "NdjsonReader.h"
#include "SseReader.h"
#include "StreamEventPrinter.h"

#include <gtest/gtest.h>

#include <functional>

using Kind = StreamEvent::Kind;

namespace {

StreamEvent text(const char *utf8) { return {Kind::text, QString::fromUtf8(utf8)}; }
StreamEvent done() { return {Kind::done, {}}; }
StreamEvent error(const char *utf8) { return {Kind::error, QString::fromUtf8(utf8)}; }

// Feeds `body` to a fresh reader in pieces of the given sizes (the last size
// repeats), then ends it.
template<typename Reader>
QList<StreamEvent> readInPieces(const QByteArray &body, QList<qsizetype> sizes)
{
    Reader reader;
    QList<StreamEvent> events;
    qsizetype at = 0;
    // Past the end of `sizes`, value() falls back to the last size, and min() clips the final
    // piece: a body of 10 with {3, 10} is fed as 3 and 7. `sizes` must not be empty and its last
    // size must be above zero, or the loop would not end. An empty body gets no feed, only finish.
    for (int i = 0; at < body.size(); ++i) {
        const qsizetype size = sizes.value(i, sizes.last());
        reader.feed(QByteArrayView(body).sliced(at, std::min(size, body.size() - at)), events);
        at += size;
    }
    reader.finish(events);
    return events;
}

// Every way of cutting `body` in two, plus byte-by-byte and a few odd sizes,
// must read the same as the whole body in one piece.
template<typename Reader>
void expectSameForEveryChunking(const QByteArray &body, const QList<StreamEvent> &expected)
{
    EXPECT_EQ(readInPieces<Reader>(body, {body.size()}), expected) << "whole body";
    // ASSERT leaves this helper at the first bad cut, so one fault is not reported again for every
    // later position.
    for (qsizetype cut = 1; cut < body.size(); ++cut)
        ASSERT_EQ(readInPieces<Reader>(body, {cut, body.size()}), expected) << "cut at " << cut;
    // Small repeated pieces spread one character over several feeds, which a single cut cannot do:
    // at size 1 a four-byte emoji arrives in four.
    for (qsizetype size : {1, 2, 3, 5, 7, 13})
        ASSERT_EQ(readInPieces<Reader>(body, {size}), expected) << "pieces of " << size;
}

} // namespace

TEST(LineSplitter, EndsLinesAtLineFeedCarriageReturnOrBoth)
{
    // In the mixed case CRLF is one line end, so the LF after it closes an empty line. At size 2
    // the pieces are "a\r" and "\n\n", and the CR and LF must still count as one end across the
    // border.
    const struct {
        const char *name;
        QByteArray body;
        QList<QByteArray> lines;
    } cases[] = {
        {"LF", "a\nb\n", {"a", "b"}},
        {"CRLF", "a\r\nb\r\n", {"a", "b"}},
        {"CR", "a\rb\r", {"a", "b"}},
        {"mixed, empty lines kept", "a\r\n\nb\r\rc", {"a", "", "b", "", "c"}},
        {"last line without terminator", "a\nlast", {"a", "last"}},
        {"nothing", "", {}},
    };
    for (const auto &c : cases) {
        // The lower bound of 1 lets the empty body run once; with its own size of 0 as the bound
        // the loop would be skipped.
        for (qsizetype size = 1; size <= std::max<qsizetype>(1, c.body.size()); ++size) {
            LineSplitter splitter;
            QList<QByteArray> lines;
            // A view owns no bytes, so the line is copied before the callback returns.
            auto collect = [&lines](QByteArrayView line) {
                lines.append(line.toByteArray());
                return true;
            };
            for (qsizetype at = 0; at < c.body.size(); at += size)
                splitter.push(QByteArrayView(c.body).sliced(at, std::min(size, c.body.size() - at)), collect);
            splitter.finish(collect);
            EXPECT_EQ(lines, c.lines) << c.name << ", pieces of " << size;
        }
    }
}

TEST(LineSplitter, RefusesALineLongerThanTheLimitEvenWhenItArrivesInPieces)
{
    // The limit counts the line without its terminator: exactly this many bytes followed by a line
    // feed still pass.
    const QByteArray exact(LineSplitter::defaultMaxLineLength, 'x');
    qsizetype seen = 0;
    auto count = [&seen](QByteArrayView line) {
        seen = line.size();
        return true;
    };

    LineSplitter fits;
    EXPECT_EQ(fits.push(exact.left(1000), count), LineSplitter::Result::more);
    EXPECT_EQ(fits.push(exact.mid(1000) + "\n", count), LineSplitter::Result::more);
    EXPECT_EQ(seen, exact.size());

    // One byte past the limit is refused at once, without waiting for a line end.
    LineSplitter tooLong;
    EXPECT_EQ(tooLong.push(exact, count), LineSplitter::Result::more);
    EXPECT_EQ(tooLong.push("y", count), LineSplitter::Result::tooLong);

    LineSplitter inOne;
    EXPECT_EQ(inOne.push(exact + "y\nnext\n", count), LineSplitter::Result::tooLong);
}

TEST(SseReader, ReadsTheSameEventsHoweverTheBodyIsCut)
{
    // Bangla and an emoji (multi-byte UTF-8), escapes inside JSON strings,
    // "data:" without a space, a role-only chunk, empty content, CRLF and CR
    // line ends, comments and unknown fields, "[DONE]" with spaces and lines
    // after it that must never be read.
    const QByteArray body =
        ": keep-alive comment\n"
        "data: {\"choices\":[{\"delta\":{\"role\":\"assistant\"}}]}\n\n"
        "data:{\"choices\":[{\"delta\":{\"content\":\"\xE0\xA6\x86\xE0\xA6\xAE\xE0\xA6\xBF \"}}]}\r\n\r\n"
        "event: message\r"
        "data: {\"choices\":[{\"delta\":{\"content\":\"say \\\"hi\\\"\\n\xF0\x9F\x98\x80\"}}]}\r\r"
        "data: {\"choices\":[{\"delta\":{\"content\":\"\"}}]}\n"
        "data: not json\n"
        "data: [1,2]\n"
        "data: {\"choices\":[]}\n"
        "data: {\"choices\":[{\"delta\":{\"content\":7}}]}\n"
        "data: {\"choices\":[{\"delta\":{\"content\":\"end\"}}], \"usage\":{}}\n"
        "data:   [DONE]  \t\n"
        "data: {\"choices\":[{\"delta\":{\"content\":\"after done\"}}]}\n";
    // The role-only chunk, the broken JSON, the array, the empty choices and the numeric content
    // give no event, but an empty content string gives a text event with empty text.
    expectSameForEveryChunking<SseReader>(
        body, {text("\xE0\xA6\x86\xE0\xA6\xAE\xE0\xA6\xBF "), text("say \"hi\"\n\xF0\x9F\x98\x80"), text(""), text("end"), done()});
}

TEST(SseReader, AStreamThatEndsWithoutDoneReadsItsLastLine)
{
    // The second line has no terminator, so it is read at the end of the body, and no done event
    // is made up for the missing "[DONE]".
    expectSameForEveryChunking<SseReader>("data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n"
                                          "data: {\"choices\":[{\"delta\":{\"content\":\"b\"}}]}",
                                          {text("a"), text("b")});
}

TEST(SseReader, AnErrorEventEndsTheStreamWithItsMessage)
{
    const struct {
        const char *name;
        QByteArray event;
        QList<StreamEvent> expected;
    } cases[] = {
        {"error object with message",
         "data: {\"error\": {\"message\": \"The server had an error while processing your request. Sorry about that!\", "
         "\"type\": \"server_error\"}}\n",
         {text("a"), error("The server had an error while processing your request. Sorry about that!")}},
        {"error string", "data: {\"error\":\"overloaded\"}\n", {text("a"), error("overloaded")}},
        // An error that does not say why still ends the answer.
        {"error without a message", "data: {\"error\":{\"code\":500}}\n", {text("a"), error("")}},
        {"error that is a number", "data: {\"error\":500}\n", {text("a"), error("")}},
        // Not error events: skipped like any other unexpected line.
        {"error next to choices", "data: {\"error\":\"x\",\"choices\":[]}\n", {text("a"), text("b")}},
        {"error that is null", "data: {\"error\":null}\n", {text("a"), text("b")}},
    };
    for (const auto &c : cases) {
        // The trailing "b" shows whether the stream went on: it must be absent after an error
        // event and present after a skipped line.
        const QByteArray body = "data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n" + c.event
                                + "data: {\"choices\":[{\"delta\":{\"content\":\"b\"}}]}\n";
        EXPECT_EQ(readInPieces<SseReader>(body, {body.size()}), c.expected) << c.name;
    }
}

TEST(SseReader, ALineOverOneMebibyteStopsTheStream)
{
    // The long line has no "data:" prefix, yet its length alone ends the stream, so "b" is not
    // read.
    const QByteArray body = "data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n" + QByteArray(2 * 1024 * 1024, 'x')
                            + "\ndata: {\"choices\":[{\"delta\":{\"content\":\"b\"}}]}\n";
    const QList<StreamEvent> expected{text("a"), {Kind::lineTooLong, {}}};
    EXPECT_EQ(readInPieces<SseReader>(body, {body.size()}), expected);
    // In pieces the limit is passed midway and feeding goes on, so the later feeds must not add a
    // second lineTooLong or the "b".
    EXPECT_EQ(readInPieces<SseReader>(body, {4096}), expected);
}

TEST(NdjsonReader, ReadsTheSameEventsHoweverTheBodyIsCut)
{
    // "done":"yes" is not the JSON value true, so that line gives only its text. The line with
    // true gives its text first and then done.
    const QByteArray body = "{\"message\":{\"role\":\"assistant\",\"content\":\"\xE0\xA6\x86\xE0\xA6\xAE\"},\"done\":false}\n"
                            "\n"
                            "not json\r\n"
                            "[{\"message\":{\"content\":\"array\"}}]\r"
                            "{\"message\":{\"content\":\"\"},\"done\":false}\n"
                            "{\"message\":{\"content\":\"quote \\\" \xF0\x9F\x98\x80\"},\"done\":\"yes\"}\n"
                            "{\"message\":{\"content\":\"last\"},\"done\":true}\n"
                            "{\"message\":{\"content\":\"after done\"}}\n";
    expectSameForEveryChunking<NdjsonReader>(
        body, {text("\xE0\xA6\x86\xE0\xA6\xAE"), text(""), text("quote \" \xF0\x9F\x98\x80"), text("last"), done()});
}

TEST(NdjsonReader, AStringErrorEndsTheStream)
{
    // An error that is an object is skipped here, unlike in the SSE reader; only a string ends the
    // stream.
    const QByteArray body = "{\"message\":{\"content\":\"a\"}}\n"
                            "{\"error\":{\"not\":\"a string\"}}\n"
                            "{\"error\":\"model crashed\"}\n"
                            "{\"message\":{\"content\":\"b\"}}\n";
    EXPECT_EQ(readInPieces<NdjsonReader>(body, {3}), (QList<StreamEvent>{text("a"), error("model crashed")}));
}
