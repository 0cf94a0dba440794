#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

// Helpers that act on the test session's desktop the way a user or another
// application would.
namespace Desktop {

// Runs xdotool and waits for it; returns its exit code / its output.
int xdotool(const QStringList &arguments);
QString xdotoolOutput(const QStringList &arguments);
// The geometry of a window in root coordinates (x, y, width, height).
QRect windowGeometry(quint64 window);
// Saves the whole screen as NAME.png in the build folder; returns the path.
QString screenshot(const QString &name);

// Runs the real `varnelo diagnose --json` with `extra` added to this
// session's environment; its report, or an empty object when it failed.
QJsonObject diagnose(const QProcessEnvironment &extra = {});

// Formats with their bytes, as another application would put them on the
// clipboard.
using Formats = QMap<QString, QByteArray>;
// Plain text, HTML and a PNG image.
Formats sampleClipboard();

// Another process owning the clipboard (or the primary selection) until it
// is destroyed.
class ClipboardOwner
{
public:
    static std::unique_ptr<ClipboardOwner> clipboard(const Formats &formats);
    // A process that copies `formats` only when told to (see copyNow), so a
    // copy can land at a chosen moment.
    static std::unique_ptr<ClipboardOwner> clipboardOnCue(const Formats &formats);
    static std::unique_ptr<ClipboardOwner> primarySelection();
    ~ClipboardOwner();
    bool isReady() const { return m_ready; }
    // Tells a clipboardOnCue process to copy; true once it owns the clipboard.
    bool copyNow();
    // Stops the process (SIGSTOP), as a hung application: it still owns the
    // clipboard but answers nobody until it is continued.
    void stop();
    void resume();

private:
    explicit ClipboardOwner(const QStringList &arguments);
    std::unique_ptr<QProcess> m_process;
    bool m_ready = false;
};

// A clipboard manager (owning CLIPBOARD_MANAGER and keeping the clipboard of
// an application that quits) until it is destroyed.
class ClipboardManager
{
public:
    ClipboardManager();
    ~ClipboardManager();
    bool isReady() const { return m_ready; }
    // Waits until an application has handed its clipboard over; the number
    // of formats saved, or -1.
    int waitForSave(int timeoutMs);

private:
    std::unique_ptr<QProcess> m_process;
    bool m_ready = false;
};

// The clipboard as another process reads it.
Formats readClipboardElsewhere();

} // namespace Desktop
