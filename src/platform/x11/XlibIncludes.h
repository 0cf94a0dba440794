#pragma once

// Xlib for the sources that also see the platform's key model: Xlib's
// `KeyCode` type is renamed so that it does not meet the model's `KeyCode`
// namespace. Include this after every Qt and Varnelo header (Xlib defines
// macros such as None, Bool and Status).
#define KeyCode XlibKeyCode
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#undef KeyCode
