#pragma once

#include "AXElement.h"
#include "AtspiHandle.h"

#include <memory>

class ScreenMapping;
class SelectionMemory;

// An object of another application's accessibility tree, answering the
// attribute names of the element model from AT-SPI: the Text interface for the
// selection, the caret and the bounds of a range, the Component interface for
// the position and size, the role (a web document is "AXWebArea"), the parent,
// and the text as "AXValue", settable when the object is editable. Geometry
// comes in device pixels and is given in logical pixels from the primary
// display's corner.
class AtspiElement : public AXElement
{
public:
    AtspiElement(AtspiHandle accessible, SelectionMemory &selection, std::shared_ptr<const ScreenMapping> mapping);

    std::optional<AXValue> attribute(const QString &name) const override;
    std::optional<AXValue> parameterizedAttribute(const QString &name, const AXValue &parameter) const override;
    std::optional<bool> isAttributeSettable(const QString &name) const override;

    const AtspiHandle &handle() const { return m_accessible; }

private:
    std::optional<AXValue> selectedText() const;
    std::optional<AXValue> selectedRange() const;
    std::optional<AXValue> boundsForRange(const AXTextRange &range) const;
    std::optional<QRectF> extents() const;
    std::optional<AXValue> role() const;
    std::optional<AXValue> parent() const;
    std::optional<AXValue> value() const;

    AtspiHandle m_accessible;
    SelectionMemory &m_selection;
    std::shared_ptr<const ScreenMapping> m_mapping;
};
