/*
 * Reads the variant inside an AXValue one alternative at a time; asking for a kind it does not
 * hold gives nullopt, or null for an element, and no kind is converted to another.
 */
#include "AXValue.h"

namespace {

template<typename T>
std::optional<T> get(const AXValue::Data &data)
{
    if (const auto *value = std::get_if<T>(&data))
        return *value;
    return std::nullopt;
}

} // namespace

AXElementPtr AXValue::element() const
{
    const auto *element = std::get_if<AXElementPtr>(&m_data);
    return element ? *element : nullptr;
}

std::optional<QString> AXValue::text() const { return get<QString>(m_data); }
std::optional<QPointF> AXValue::point() const { return get<QPointF>(m_data); }
std::optional<QSizeF> AXValue::size() const { return get<QSizeF>(m_data); }
std::optional<QRectF> AXValue::rect() const { return get<QRectF>(m_data); }
std::optional<AXTextRange> AXValue::range() const { return get<AXTextRange>(m_data); }

bool AXValue::isValue() const
{
    // Tests presence, not content, so a point at (0, 0) still counts.
    return point() || size() || rect() || range();
}
