#pragma once

#include <QByteArrayView>
#include <QString>

// One value inside a JSON object text, read in place: no document is built,
// and only the strings asked for are decoded. Lookups answer as QJsonObject
// and QJsonArray would for the same text (the last of duplicate keys wins);
// asking a value of the wrong kind gives a missing value, as asking
// QJsonValue::toObject() or toArray() gives an empty one.
class JsonScan
{
public:
    // The object `text` holds, when QJsonDocument::fromJson would read the
    // whole text as one; a missing value otherwise. The text must outlive the
    // result.
    static JsonScan object(QByteArrayView text);

    bool isMissing() const { return m_value == nullptr; }
    bool isObject() const { return is('{'); }
    bool isString() const { return is('"'); }
    bool isNull() const { return is('n'); }
    // Whether the value is the literal true.
    bool isTrue() const { return is('t'); }

    // The value of the member named `key` (the last one, when repeated);
    // missing unless this is an object with such a member.
    JsonScan member(QLatin1String key) const;
    // The first element; missing unless this is a non-empty array.
    JsonScan first() const;
    // The decoded string; empty unless this is a string.
    QString toString() const;

private:
    JsonScan() = default;
    JsonScan(const char *value, const char *end)
        : m_value(value)
        , m_end(end)
    {
    }

    bool is(char opening) const { return m_value && *m_value == opening; }

    const char *m_value = nullptr; // first byte of the value
    const char *m_end = nullptr;   // end of the whole text
};
