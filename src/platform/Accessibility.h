#pragma once

#include "AXElement.h"

// The entry points to the accessibility tree of the whole desktop.
class Accessibility
{
public:
    virtual ~Accessibility() = default;

    // The system-wide element; its "AXFocusedUIElement" is the element with
    // the keyboard focus in the frontmost application.
    virtual AXElementPtr systemWide() = 0;
    // The element at a point (top-left origin of the primary display); null
    // when there is none or the question failed.
    virtual AXElementPtr elementAtPosition(float x, float y) = 0;
    // Whether web areas hold their selection as text markers
    // ("AXSelectedTextMarkerRange"). Where they do not, a web page's
    // selection is read from the focused element alone, and no web area is
    // looked for among its ancestors.
    virtual bool hasTextMarkers() const = 0;
};
