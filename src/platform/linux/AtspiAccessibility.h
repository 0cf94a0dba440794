#pragma once

#include "Accessibility.h"

#include <QObject>

#include <memory>

class AtspiDesktop;
class AtspiFocusTracker;
class SelectionMemory;

// The accessibility tree of the desktop through AT-SPI 2. The focused element
// is the focus inside the frontmost application; Varnelo's own windows are
// never read (they could not answer while Varnelo waits for them). Every call
// to another application has a short timeout, so a hung application only
// makes its data missing.
class AtspiAccessibility : public QObject, public Accessibility
{
    Q_OBJECT
public:
    static constexpr int callTimeoutMs = 400;

    AtspiAccessibility(const AtspiDesktop &desktop, SelectionMemory &selection, QObject *parent = nullptr);
    ~AtspiAccessibility() override;

    AXElementPtr systemWide() override { return m_systemWide; }
    AXElementPtr elementAtPosition(float x, float y) override;
    // AT-SPI has no text markers: a web page's selection is the focused
    // element's, with the embedded objects in it read out.
    bool hasTextMarkers() const override { return false; }

    // The element with the keyboard focus in the frontmost application.
    AXElementPtr focusedElement() const;

private:
    const AtspiDesktop &m_desktop;
    SelectionMemory &m_selection;
    // Null when the accessibility bus cannot be reached: then nothing is read.
    AtspiFocusTracker *m_focus = nullptr;
    AXElementPtr m_systemWide;
};
