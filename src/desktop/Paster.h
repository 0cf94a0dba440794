#pragma once

#include "PasteboardItem.h"
#include "RunningApp.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

class AccessibilityPermission;
class KeySender;
class Pasteboard;
class Platform;

// Puts text into another application as if the user had pasted it: the text
// goes on the pasteboard, the target comes to the front, Command+V follows
// after 0.15 s and the user's previous clipboard comes back 0.6 s after that
// (when "restoreClipboard" is on and the pasteboard still holds the text, so
// a copy the user made in the meantime is kept). Where the pasteboard tells
// when an application reads the text, the restore also waits for that read,
// up to `readDeadlineMs` after the keystroke: a busy application handles the
// keystroke late, and would otherwise paste the old clipboard. Without the permission the
// text stays on the clipboard and `permissionNeeded` asks for the permission
// window.
//
// The previous clipboard is read before the text goes there, within one
// deadline for all of it: an application that owns the clipboard and does not
// hand its contents over in time (it hangs, or is stopped) does not hold up
// the paste. The text is pasted all the same and stays on the clipboard, as
// the log says.
class Paster : public QObject
{
    Q_OBJECT
public:
    using Snapshot = QList<PasteboardItem>;

    static constexpr int pasteDelayMs = 150;
    static constexpr int restoreDelayMs = 600;
    // How long after the keystroke the restore waits for the text to be read.
    static constexpr int readDeadlineMs = 5000;
    static constexpr int readPollMs = 50;
    // How long the previous clipboard may take to be read, all of it.
    static constexpr std::chrono::milliseconds snapshotDeadline{1000};

    Paster(Platform &platform, AccessibilityPermission &permission, QObject *parent = nullptr);

    // A byte-for-byte copy of every item and every type that has data.
    static Snapshot snapshot(const Pasteboard &pasteboard);
    // Empties the pasteboard and writes the snapshot back (nothing when empty).
    static void restore(Pasteboard &pasteboard, const Snapshot &snapshot);
    static void postPaste(KeySender &keys);
    static void postCopy(KeySender &keys);

    // Posts Command+V now and, when `restore` is true, restores the snapshot
    // 0.6 s later (or once the text was read, see above), unless the
    // pasteboard's change count has moved on from `written` (the count right
    // after Varnelo put its text there).
    void pasteThenRestore(bool restore, Snapshot snapshot, qint64 written);
    // The delivery of a result to `target` (or to whatever is in front).
    // It may wait for the previous clipboard up to `snapshotDeadline`
    // before the text goes on the pasteboard; `delivered` says when the
    // whole sequence, restore included, is over.
    void deliver(const QString &text, const std::optional<RunningApp> &target);
    // Where Varnelo cannot send keys: the text goes on the pasteboard and
    // stays there for the user to paste.
    void copyForHand(const QString &text);
    // Whether a delivery has not ended yet.
    bool isDelivering() const { return m_deliveries > 0; }

signals:
    // Posting keystrokes is not permitted: show the permission window.
    void permissionNeeded();
    // A delivery ended: the text was pasted and the clipboard restored (or
    // left with the text).
    void delivered();

private:
    void later(int ms, std::function<void()> step);
    // Puts the text on the pasteboard and pastes it; restores `saved` when
    // there is one.
    void pasteText(const QString &text, const std::optional<RunningApp> &target, std::optional<Snapshot> saved);
    void endDelivery();
    // Restores `snapshot` 0.6 s after the keystroke, or once an application
    // read the text when the pasteboard counts reads (`readsBefore` is the
    // count when the keystroke went out), then calls `done`.
    void restoreAfterPaste(Snapshot snapshot, qint64 written, std::optional<quint64> readsBefore,
                           std::function<void()> done);
    void restoreOnceRead(const Snapshot &snapshot, qint64 written, std::optional<quint64> readsBefore, int waitedMs,
                         const std::function<void()> &done);
    // Restores `snapshot` unless the pasteboard's change count has moved on
    // from `written`.
    void restoreUnlessCopied(const Snapshot &snapshot, qint64 written);

    Platform &m_platform;
    AccessibilityPermission &m_permission;
    int m_deliveries = 0;
};
