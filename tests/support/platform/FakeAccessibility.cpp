/*
 * Records the queried point, then returns the preset element whatever the point.
 */
#include "FakeAccessibility.h"

AXElementPtr FakeAccessibility::elementAtPosition(float x, float y)
{
    m_lastAsked = QPointF(x, y);
    return m_atPosition;
}
