#pragma once

#include "AXValue.h"

#include <QString>

#include <optional>

// An element of another application's user interface, reached through the
// accessibility tree. Attributes are read by their names ("AXFocusedUIElement",
// "AXSelectedText", "AXSelectedTextRange", "AXPosition", "AXSize", "AXRole",
// "AXParent", "AXValue", "AXSelectedTextMarkerRange"; parameterised:
// "AXBoundsForRange", "AXStringForTextMarkerRange"). Geometry is in global
// coordinates with the origin at the top-left of the primary display and y
// growing downwards. Every read is synchronous and may fail.
class AXElement
{
public:
    virtual ~AXElement() = default;

    // The attribute's value; nothing when the read failed or there is no value.
    virtual std::optional<AXValue> attribute(const QString &name) const = 0;
    virtual std::optional<AXValue> parameterizedAttribute(const QString &name, const AXValue &parameter) const = 0;
    // Whether the attribute can be set; nothing when the question failed.
    virtual std::optional<bool> isAttributeSettable(const QString &name) const = 0;
};
