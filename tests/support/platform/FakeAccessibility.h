#pragma once

#include "Accessibility.h"
#include "FakeElement.h"

#include <QPointF>

// A scripted accessibility tree: a system-wide element the test fills in and
// one element that answers "element at a position" wherever asked.
class FakeAccessibility : public Accessibility
{
public:
    AXElementPtr systemWide() override { return m_systemWide; }
    AXElementPtr elementAtPosition(float x, float y) override;
    bool hasTextMarkers() const override { return textMarkers; }

    bool textMarkers = true;

    FakeElement &systemWideElement() { return *m_systemWide; }
    void setElementAtPosition(AXElementPtr element) { m_atPosition = std::move(element); }
    // The point of the last element-at-position question, if any.
    std::optional<QPointF> lastPositionAsked() const { return m_lastAsked; }

private:
    std::shared_ptr<FakeElement> m_systemWide = FakeElement::make();
    AXElementPtr m_atPosition;
    std::optional<QPointF> m_lastAsked;
};
