#pragma once

#include "RunningApp.h"

#include <QRectF>
#include <QString>

#include <optional>

// What was captured from the application in front when the panel opened.
struct FocusContext
{
    // The frontmost application at capture time.
    std::optional<RunningApp> app;
    // The caret or the focused field's top strip, bottom-left origin of the
    // primary display.
    std::optional<QRectF> caretRect;
    // The selected text, trimmed; never empty when present.
    std::optional<QString> selectedText;
    // Whether the focused element's value can be set.
    bool selectionEditable = false;
};
