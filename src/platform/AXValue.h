#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <variant>

class AXElement;
using AXElementPtr = std::shared_ptr<AXElement>;

// A range of characters in an element's text.
struct AXTextRange
{
    qint64 location = 0;
    qint64 length = 0;
    bool operator==(const AXTextRange &) const = default;
};

// One value read from the accessibility tree. It has exactly one kind: an
// element, a text, a geometry or range value, or something else (numbers,
// text-marker ranges and other opaque values, carried in a QVariant).
// Readers ask for the kind they expect; any other kind reads as missing.
class AXValue
{
public:
    using Data = std::variant<AXElementPtr, QString, QPointF, QSizeF, QRectF, AXTextRange, QVariant>;

    AXValue(AXElementPtr element) : m_data(std::move(element)) {}
    AXValue(QString text) : m_data(std::move(text)) {}
    AXValue(QPointF point) : m_data(point) {}
    AXValue(QSizeF size) : m_data(size) {}
    AXValue(QRectF rect) : m_data(rect) {}
    AXValue(AXTextRange range) : m_data(range) {}
    // Any other kind of value.
    static AXValue other(QVariant value) { return AXValue(Data(std::move(value))); }

    // An element (never null when present).
    AXElementPtr element() const;
    std::optional<QString> text() const;
    // True for the geometry and range kinds (what the platform calls a value).
    bool isValue() const;
    std::optional<QPointF> point() const;
    std::optional<QSizeF> size() const;
    std::optional<QRectF> rect() const;
    std::optional<AXTextRange> range() const;
    const Data &data() const { return m_data; }

private:
    explicit AXValue(Data data) : m_data(std::move(data)) {}
    Data m_data;
};
