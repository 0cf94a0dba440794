// The validator and the in-place scanner against QJsonDocument: the same
// verdict on every text, and the same answers to the lookups the readers make.
#include "FuzzCheck.h"
#include "JsonScan.h"
#include "JsonValidator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QLatin1String keys[] = {QLatin1String("choices"), QLatin1String("delta"), QLatin1String("content"),
                              QLatin1String("error"),   QLatin1String("message"), QLatin1String("done"),
                              QLatin1String("a"),       QLatin1String("")};

// The scanned value and Qt's agree as far as a reader can ask.
void compare(const JsonScan &scan, const QJsonValue &value, int depth)
{
    FUZZ_CHECK(scan.isMissing() == value.isUndefined());
    FUZZ_CHECK(scan.isObject() == value.isObject());
    FUZZ_CHECK(scan.isString() == value.isString());
    FUZZ_CHECK(scan.isNull() == value.isNull());
    FUZZ_CHECK(scan.isTrue() == (value.isBool() && value.toBool()));
    FUZZ_CHECK(scan.toString() == value.toString());
    if (depth == 0)
        return;
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        compare(scan.first(), array.isEmpty() ? QJsonValue(QJsonValue::Undefined) : array.first(), depth - 1);
    } else {
        FUZZ_CHECK(scan.first().isMissing());
    }
    const QJsonObject object = value.toObject();
    for (const QLatin1String key : keys) {
        const auto found = object.constFind(key);
        compare(scan.member(key), found == object.constEnd() ? QJsonValue(QJsonValue::Undefined) : *found, depth - 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument document = QJsonDocument::fromJson(text);
    FUZZ_CHECK(JsonValidator::isObject(text) == document.isObject());
    const JsonScan scan = JsonScan::object(text);
    FUZZ_CHECK(scan.isMissing() == !document.isObject());
    if (document.isObject())
        compare(scan, document.object(), 3);
    return 0;
}
