// The line splitter and the NDJSON and SSE readers give the same results
// however the bytes of a body are cut into pieces.
#include "FuzzCheck.h"
#include "LineSplitter.h"
#include "NdjsonReader.h"
#include "SseReader.h"

#include <QList>

#include <memory>

namespace {

// The body cut at the offsets the choice bytes give (each at most 255 bytes on).
QList<QByteArrayView> pieces(QByteArrayView body, QByteArrayView choices)
{
    QList<QByteArrayView> out;
    qsizetype at = 0;
    for (qsizetype i = 0; at < body.size(); ++i) {
        const qsizetype length =
            choices.isEmpty() ? body.size() : std::max<qsizetype>(1, static_cast<unsigned char>(choices[i % choices.size()]));
        const qsizetype taken = std::min(length, body.size() - at);
        out.append(body.sliced(at, taken));
        at += taken;
    }
    return out;
}

struct Split
{
    QList<QByteArray> lines;
    LineSplitter::Result result = LineSplitter::Result::more;
    bool operator==(const Split &) const = default;
};

// Lines of at most 64 bytes, so that lines too long are met often; the
// handler stops at a line that reads "stop".
Split splitLines(const QList<QByteArrayView> &parts)
{
    LineSplitter splitter(64);
    Split split;
    const auto onLine = [&split](QByteArrayView line) {
        split.lines.append(line.toByteArray());
        return line != "stop";
    };
    for (const QByteArrayView part : parts) {
        split.result = splitter.push(part, onLine);
        if (split.result != LineSplitter::Result::more)
            return split;
    }
    split.result = splitter.finish(onLine);
    return split;
}

template<typename Reader>
QList<StreamEvent> read(const QList<QByteArrayView> &parts)
{
    Reader reader;
    QList<StreamEvent> events;
    for (const QByteArrayView part : parts) {
        reader.feed(part, events);
        if (reader.ended())
            return events;
    }
    reader.finish(events);
    return events;
}

} // namespace

// The first byte says how many of the following bytes choose the cuts; the
// rest is the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype choiceCount = std::min<qsizetype>(input[0] & 0x0F, input.size() - 1);
    const QByteArrayView choices = input.sliced(1, choiceCount);
    const QByteArrayView body = input.sliced(1 + choiceCount);

    const QList<QByteArrayView> whole = body.isEmpty() ? QList<QByteArrayView>() : QList<QByteArrayView>{body};
    const QList<QByteArrayView> cut = pieces(body, choices);
    QList<QByteArrayView> bytes;
    for (qsizetype i = 0; i < body.size(); ++i)
        bytes.append(body.sliced(i, 1));

    const Split lines = splitLines(whole);
    FUZZ_CHECK(splitLines(cut) == lines);
    FUZZ_CHECK(splitLines(bytes) == lines);

    const QList<StreamEvent> ndjson = read<NdjsonReader>(whole);
    FUZZ_CHECK(read<NdjsonReader>(cut) == ndjson);
    FUZZ_CHECK(read<NdjsonReader>(bytes) == ndjson);
    const QList<StreamEvent> sse = read<SseReader>(whole);
    FUZZ_CHECK(read<SseReader>(cut) == sse);
    FUZZ_CHECK(read<SseReader>(bytes) == sse);
    return 0;
}
