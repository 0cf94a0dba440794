#pragma once

#include "WindowHints.h"

class X11Connection;

// EWMH hints on Varnelo's windows, written through Varnelo's own X
// connection and synchronised before Qt maps the window, so the window
// manager reads them when the window appears.
class X11WindowHints : public WindowHints
{
public:
    explicit X11WindowHints(X11Connection &connection);

    void makeFloatingPanel(QWindow &window) override;
    bool translucencySupported() const override;

private:
    X11Connection &m_connection;
};
