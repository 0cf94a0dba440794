#pragma once

#include "AXElement.h"
#include "FocusContext.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class Platform;
struct InputEvent;

// Reads the source application's focus, caret and selection through the
// accessibility tree, and copies the selection with a synthetic Command+C when
// the tree yields none after a recent mouse selection in that application.
// Every failure reads as missing data. Main thread only; one per process.
class SelectionGrabber : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<QString>)>;

    static constexpr double gestureWindow = 30.0;
    static constexpr int copyPolls = 6;
    static constexpr int copyPollIntervalMs = 40;

    explicit SelectionGrabber(Platform &platform, QObject *parent = nullptr);

    // The frontmost application, its caret and its selection, read now.
    FocusContext capture() const;
    // Whether the copy fallback may be used for `app`.
    bool shouldTryCopy(const std::optional<RunningApp> &app) const;
    // Copies the selection of the frontmost application; `completion` later
    // receives the trimmed text or nothing, on the main thread, unless
    // `context` is gone by then. The user's clipboard is left as it was.
    void copySelection(QObject *context, Completion completion);
    // Handler of the global left-mouse-up / left-mouse-dragged monitor.
    void noteSelectionGesture(const InputEvent &event);

    // The readers capture is built from.
    std::optional<QRectF> caretBounds(const AXElementPtr &element) const;
    std::optional<QRectF> elementTopFrame(const AXElementPtr &element) const;
    // Converts a top-left-origin rectangle to bottom-left-origin coordinates.
    QRectF toAppKitRect(const QRectF &rect) const;
    std::optional<QString> readSelection(const AXElementPtr &element) const;
    std::optional<QString> webAreaSelection(const AXElementPtr &element) const;
    std::optional<QString> textUnderMouse() const;

    // Whether `identifier` belongs to a code editor the copy fallback avoids.
    static bool isExcludedEditor(const QString &identifier);

private:
    struct Gesture
    {
        QDateTime at;
        std::optional<qint32> processId;
    };

    double primaryHeight() const;

    Platform &m_platform;
    std::optional<Gesture> m_lastSelectionGesture;
};
