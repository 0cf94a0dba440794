// The readers scan JSON in place instead of building a QJsonDocument. These
// tests hold them to what the QJsonDocument-based readers did, line by line,
// over tricky texts, every truncation and many one-byte damages of typical
// events.
#include "JsonScan.h"
#include "NdjsonReader.h"
#include "SseReader.h"
#include "StreamEventPrinter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using Kind = StreamEvent::Kind;

namespace {

// What the SSE reader made of one line's JSON when it parsed it with QJsonDocument.
QList<StreamEvent> referenceSse(const QByteArray &json)
{
    // Broken JSON gives a null document and a top-level array gives an array document; isObject()
    // turns both away.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    // The iterator tells an absent "choices" from one of the wrong type. Once the key is present,
    // "error" is not looked at: {"error":"x","choices":7} gives no event.
    const auto choices = object.constFind(QLatin1String("choices"));
    if (choices == object.constEnd()) {
        const QJsonValue error = object.value(QLatin1String("error"));
        if (error.isUndefined() || error.isNull())
            return {};
        // toObject() on a value that is not an object gives an empty object, so {"error":500} ends
        // in an empty message rather than in no event.
        const QString message =
            error.isString() ? error.toString() : error.toObject().value(QLatin1String("message")).toString();
        return {{Kind::error, message}};
    }
    // toArray() gives an empty array for any other type, so the check below covers both a wrong
    // type and "[]". It must come before first(), which needs an element.
    const QJsonArray array = choices->toArray();
    if (array.isEmpty())
        return {};
    // Only the first choice counts. A wrong type at any level becomes an empty object, and the
    // content then comes back undefined instead of failing.
    const QJsonValue content =
        array.first().toObject().value(QLatin1String("delta")).toObject().value(QLatin1String("content"));
    if (content.isString())
        return {{Kind::text, content.toString()}};
    return {};
}

// What the NDJSON reader made of one line when it parsed it with QJsonDocument.
QList<StreamEvent> referenceNdjson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    const QJsonValue error = object.value(QLatin1String("error"));
    // A string error wins over everything else in the line, so content beside it is dropped. A
    // null or object error falls through to the message.
    if (error.isString())
        return {{Kind::error, error.toString()}};
    QList<StreamEvent> events;
    const QJsonValue content = object.value(QLatin1String("message")).toObject().value(QLatin1String("content"));
    if (content.isString())
        events.append({Kind::text, content.toString()});
    // toBool(false) is true only for the JSON value true, so "true" and 1 do not end the stream.
    // The text was appended before, which fixes the order of text and then done for a line holding
    // both.
    if (object.value(QLatin1String("done")).toBool(false))
        events.append({Kind::done, {}});
    return events;
}

// The line is fed without a terminator, so it is finish that makes the reader take it as complete.
template<typename Reader>
QList<StreamEvent> readLine(const QByteArray &line)
{
    Reader reader;
    QList<StreamEvent> events;
    reader.feed(line, events);
    reader.finish(events);
    return events;
}

// A readable form of bytes for failure messages.
std::string shown(const QByteArray &bytes) { return QString::fromLatin1(bytes.toPercentEncoding(" {}[]\":,")).toStdString(); }

// The scanner and QJsonDocument agree on whether `json` is an object and on
// the members the readers look up; both readers read it as they used to.
void expectSameAsQJsonDocument(const QByteArray &json)
{
    // The callers loop over a great many texts; the trace puts the one at fault, with unusual
    // bytes percent-encoded, beside each failure.
    SCOPED_TRACE(shown(json));
    const QJsonDocument document = QJsonDocument::fromJson(json);
    const JsonScan scan = JsonScan::object(json);
    // When the two disagree here, the member checks would only repeat the same fault, so this one
    // stops the helper. When both refuse the text, `object` is empty and the scan must then report
    // every key as missing too.
    ASSERT_EQ(scan.isMissing(), !document.isObject());
    const QJsonObject object = document.object();
    // These are top-level lookups only; "delta" and the content inside it are compared through the
    // readers further down. "a" is the key the tables use for their odd values, and the empty name
    // checks that an empty key is not confused with a missing one.
    for (const char *key : {"choices", "error", "message", "content", "done", "a", ""}) {
        const QLatin1String name(key);
        EXPECT_EQ(scan.member(name).isMissing(), !object.contains(name)) << key;
        EXPECT_EQ(scan.member(name).isString(), object.value(name).isString()) << key;
        // For a member that is missing or not a string, both sides must give an empty string.
        EXPECT_EQ(scan.member(name).toString(), object.value(name).toString()) << key;
        EXPECT_EQ(scan.member(name).isTrue(), object.value(name).toBool(false)) << key;
    }
    if (json.contains('\n') || json.contains('\r'))
        return; // would be split into several lines
    // Each text goes through both readers whatever format it was written for, so an NDJSON event
    // must also match as an SSE line. The sample with "done":true gives no SSE event, but an empty
    // text and then done as NDJSON.
    EXPECT_EQ(readLine<SseReader>("data: " + json), referenceSse(json));
    EXPECT_EQ(readLine<NdjsonReader>(json), referenceNdjson(json));
}

// Typical events of both formats, and a few with escapes and errors.
const QByteArray samples[] = {
    R"({"id":"chatcmpl-1","object":"chat.completion.chunk","created":1700000000,"model":"m","choices":[{"index":0,"delta":{"content":"fox "},"finish_reason":null}]})",
    R"({"choices":[{"delta":{"content":"say \"hi\"\n\ud83d\ude00 \u00e9"}}],"usage":{"tokens":[1,2.5e3,-0.25]}})",
    R"({"error":{"message":"over\tloaded","type":"server_error"}})",
    R"({"model":"llama3","created_at":"2024-01-01T00:00:00Z","message":{"role":"assistant","content":"fox "},"done":false})",
    R"({"message":{"content":""},"done":true,"total_duration":12345,"eval_rate":1.5E-3})",
    "{\"message\":{\"content\":\"\xE0\xA6\x86\xF0\x9F\x98\x80\\/\"},\"error\":null}",
};

} // namespace

TEST(JsonScan, ReadsTrickyTextsAsQJsonDocumentDoes)
{
    // No results are written beside the texts, since QJsonDocument supplies them, and a row may be
    // valid or broken. Many rows put a plain "content" after the odd value: if the scanner let
    // {"a":01,"content":"n"} through, the member would be found where QJsonDocument has none.
    // Texts with a NUL byte give their length (17 and 16), because the array would otherwise end
    // at the NUL. Some literals are split in two so that a letter such as "c" is not read as part
    // of the hex escape before it.
    const QByteArray texts[] = {
        // Duplicate keys, also spelt with escapes: the last one counts.
        R"({"choices":[{"delta":{"content":"a"}}],"choices":[{"delta":{"content":"b"}}]})",
        R"({"choices":[{"delta":{"content":"a","content":"b"}}]})",
        R"({"choices":[{"delta":{"content":"a"}}],"choices":[]})",
        R"({"choices":[{"delta":{"content":"a"}}],"ch\u006fices":7})",
        R"({"error":"x","error":{"message":"y"}})",
        R"({"message":{"content":"a"},"message":{"content":1},"done":true,"done":false})",
        R"({"\c\o\n\t\e\n\t":"x","a":"\q"})",
        // Members nested before and after, and arrays of objects.
        R"({"x":{"choices":[{"delta":{"content":"no"}}]},"choices":[{"delta":{"x":{"content":"no"},"content":"yes"}},{"delta":{"content":"second"}}],"y":[{"content":"no"}]})",
        R"({"choices":[[{"delta":{"content":"no"}}]]})",
        R"({"choices":[{"delta":[{"content":"no"}]}]})",
        R"({"choices":{"0":{"delta":{"content":"no"}}}})",
        R"({"choices":[{"delta":{"content":null}}]})",
        R"({"choices":[{"delta":{"content":["a"]}}]})",
        R"({"message":"content","done":"true"})",
        R"({"done":1})",
        R"({"error":""})",
        R"({"error":{"message":""}})",
        R"({"error":{"message":7}})",
        R"({"error":["message"]})",
        // Whitespace, including line ends, and empty containers.
        " \t{ \"choices\" : [ { \"delta\" : { \"content\" : \"a\" } } ] } \t",
        "{\"a\":\n1,\r\n\"content\":\r\"x\"}\n",
        "{\"a\":1\x0b}",
        "{}",
        "{ }",
        R"({"a":[],"b":{},"c":[ ],"content":"x"})",
        "\xEF\xBB\xBF{\"content\":\"bom\"}",
        " \xEF\xBB\xBF{\"content\":\"bom\"}",
        "\xEF\xBB{\"content\":\"bom\"}",
        "{\"content\":\"\xEF\xBB\xBFx\"}",
        // A byte order mark opening a key stays part of the key for lookups
        // (QJsonObject::value does not find "content" here, although keys()
        // lists it so); one opening a string is dropped once, unless the
        // string holds escapes.
        "{\"\xEF\xBB\xBF" "content\":\"k\"}",
        "{\"\xEF\xBB\xBF\xEF\xBB\xBF" "content\":\"k\"}",
        "{\"con\xEF\xBB\xBFtent\":\"k\"}",
        "{\"\xEF\xBB\xBF\":\"empty key\"}",
        "{\"\xEF\xBB\xBF" "con\\u0074ent\":\"escaped key\"}",
        R"({"\ufeffcontent":"k"})",
        "{\"content\":\"\xEF\xBB\xBFx\\n\"}",
        "{\"content\":\"\xEF\xBB\xBF\"}",
        "{\"content\":\"\xEF\xBB\xBF\xEF\xBB\xBFx\"}",
        "{\"content\":\"\xEF\xBB\xBF\xEF\xBB\xBFx\\t\"}",
        // Escapes.
        R"({"content":"\"\\\/\b\f\n\r\t"})",
        R"({"content":"\u0000\u001f\u007F\u0080\u07ff\u0800\uFFFF\uabcd"})",
        R"({"content":"\ud83d\ude00\uD83D\uDE00"})",
        R"({"content":"\ud83d"})",
        R"({"content":"\ude00\ud83d"})",
        R"({"content":"\u12"})",
        R"({"content":"\u12g4"})",
        R"({"content":"\x41"})",
        R"({"content":"\"})",
        "{\"content\":\"\\\x80\\\xFF\\\x01\"}",
        "{\"content\":\"\\\xC3\xA9\"}",
        // Raw control characters and UTF-8, well and badly formed.
        "{\"content\":\"a\x01\x1f\x7f" "b\"}",
        QByteArray("{\"content\":\"a\0b\"}", 17),
        "{\"content\":\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xEF\xBF\xBE\"}",
        "{\"content\":\"\xC0\x80\"}",
        "{\"content\":\"\xC1\xBF\"}",
        "{\"content\":\"\xE0\x9F\xBF\"}",
        "{\"content\":\"\xED\xA0\x80\"}",
        "{\"content\":\"\xF0\x8F\xBF\xBF\"}",
        "{\"content\":\"\xF4\x90\x80\x80\"}",
        "{\"content\":\"\xF5\x80\x80\x80\"}",
        "{\"content\":\"\x80\"}",
        "{\"content\":\"\xC3\"}",
        "{\"content\":\"\xE2\x82\"}",
        "{\"content\":\"\xFF\"}",
        "{\"\xC3\xA9\":1,\"content\":\"k\"}",
        "{\"\xC3\":1,\"content\":\"k\"}",
        // Numbers.
        R"({"a":0,"b":-0,"c":1.5,"d":-1.25e+10,"e":1E-5,"content":"n"})",
        R"({"a":.5,"content":"n"})",
        R"({"a":-.5,"content":"n"})",
        R"({"a":1.,"content":"n"})",
        R"({"a":0.e1,"content":"n"})",
        R"({"a":-,"content":"n"})",
        R"({"a":.,"content":"n"})",
        R"({"a":+1,"content":"n"})",
        R"({"a":1e,"content":"n"})",
        R"({"a":1e+,"content":"n"})",
        R"({"a":1e999,"content":"n"})",
        R"({"a":1e-999,"content":"n"})",
        R"({"a":1e308,"content":"n"})",
        R"({"a":99999999999999999999999,"content":"n"})",
        R"({"a":0.00000000000000000000000000001,"content":"n"})",
        R"({"a":01,"content":"n"})",
        R"({"a":0x1,"content":"n"})",
        R"({"a":1.2.3,"content":"n"})",
        R"({"a":- 1,"content":"n"})",
        R"({"a":Infinity,"content":"n"})",
        R"({"a":NaN,"content":"n"})",
        // Literals.
        R"({"a":true,"b":false,"c":null,"content":"l"})",
        R"({"a":tru,"content":"l"})",
        R"({"a":truex,"content":"l"})",
        R"({"a":nul,"content":"l"})",
        R"({"a":True,"content":"l"})",
        // Broken structure and trailing bytes.
        R"({"content":"x",})",
        R"({,"content":"x"})",
        R"({"content":"x",,"a":1})",
        R"({"content" "x"})",
        R"({"content":"x" "a":1})",
        R"({"a":[1,],"content":"x"})",
        R"({"a":[,1],"content":"x"})",
        R"({"a":[1 2],"content":"x"})",
        R"({"a":{"b"},"content":"x"})",
        R"({"a":1}})",
        R"({"content":"x"}x)",
        R"({"content":"x"}{})",
        QByteArray("{\"content\":\"x\"}\0", 16),
        R"({content:"x"})",
        R"({'content':'x'})",
        R"(["content"])",
        R"("content")",
        "",
        " ",
        "7",
        "null",
    };
    for (const QByteArray &text : texts)
        expectSameAsQJsonDocument(text);
}

TEST(JsonScan, KeepsTheLastOfDuplicateKeysAndDecodesEscapes)
{
    // The rules the table above checks against QJsonDocument, spelt out.
    const struct {
        // The expected events are literal here and do not come from referenceSse, so a mistake in
        // that helper cannot hide one in the reader.
        QByteArray json;
        QList<StreamEvent> sse;
    } cases[] = {
        {R"({"choices":[{"delta":{"content":"a"}}],"choices":[{"delta":{"content":"b"}}]})", {{Kind::text, "b"}}},
        {R"({"choices":[{"delta":{"content":"\u00e9\ud83d\ude00\/\q"}}]})", {{Kind::text, QStringLiteral(u"é😀/q")}}},
        {R"({"error":{"message":"gone"}})", {{Kind::error, "gone"}}},
        {R"({"choices":[{"delta":{"content":"a"}}],"x":01})", {}},
    };
    // In the last case the number 01 makes the whole line invalid, so the complete "choices" in
    // front of it must give no event: nothing may be reported before the text has been checked to
    // its end.
    for (const auto &c : cases)
        EXPECT_EQ(readLine<SseReader>("data: " + c.json), c.sse) << shown(c.json);
}

TEST(JsonScan, NestingDeeperThanQJsonDocumentAcceptsIsRefused)
{
    // The outer object is one level and the brackets add depth - 1, so the first text is exactly
    // `depth` levels deep. The values 1023, 1024 and 1025 step across the limit one level at a
    // time, and QJsonDocument itself decides which side each falls on.
    for (int depth : {2, 64, 1023, 1024, 1025, 2000}) {
        SCOPED_TRACE(depth);
        const QByteArray nested = QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']');
        expectSameAsQJsonDocument("{\"a\":" + nested + ",\"content\":\"deep\"}");
        // The innermost object adds a level, so this text is depth + 1 deep: at 1023 it has 1024
        // levels. It checks that objects and arrays count towards the same limit.
        expectSameAsQJsonDocument("{\"a\":" + QByteArray(depth - 1, '[') + "{}" + QByteArray(depth - 1, ']') + "}");
    }
}

TEST(JsonScan, EveryTruncationOfATypicalEventReadsAsBefore)
{
    for (const QByteArray &sample : samples) {
        // Length 0 is the empty text and the last length is the whole sample. Only the whole
        // sample closes its outer object, so every shorter one must be refused, also where the cut
        // falls inside an escape, a number or a multi-byte character.
        for (qsizetype length = 0; length <= sample.size(); ++length)
            expectSameAsQJsonDocument(sample.left(length));
    }
}

TEST(JsonScan, EveryOneByteDamageOfATypicalEventReadsAsBefore)
{
    // The bytes are JSON punctuation, parts of numbers and literals, control characters, and bytes
    // that start, continue or break a UTF-8 sequence. The loop runs over the array itself and not
    // over a C string, which is why the closing NUL is tried as well.
    const char replacements[] = "\"\\{}[],: \t0-.eEu+tfn\x01\x7f\x80\xBF\xC3\xE0\xED\xF0\xF4\xFF"; // and the final NUL
    for (const QByteArray &sample : samples) {
        for (qsizetype at = 0; at < sample.size(); ++at) {
            for (char byte : replacements) {
                // Each damage starts from a fresh copy, so a text never carries two at once.
                // Putting 0 over the first digit of 1700000000 gives 0700000000, whose leading
                // zero makes the whole event invalid.
                QByteArray replaced = sample;
                replaced[at] = byte;
                expectSameAsQJsonDocument(replaced);
                // insert() puts the byte in front of position `at` and keeps the rest, so a quote
                // can close a string early without losing a character. Nothing is added behind the
                // last brace here; the table of tricky texts has rows for trailing bytes.
                expectSameAsQJsonDocument(QByteArray(sample).insert(at, byte));
            }
            // Removal does not depend on the replacement byte, so it runs once for each position,
            // outside the inner loop.
            expectSameAsQJsonDocument(QByteArray(sample).remove(at, 1));
        }
    }
}
