/*
 * Puts text on the clipboard, brings the target application forward, posts the paste chord and,
 * when permitted and configured, puts the old clipboard back. deliver runs this as a chain of
 * timed steps: snapshot, write, wait, paste, wait until the text has been read, restore, end. The
 * change count taken after the write travels along the chain, so that a later copy by the user is
 * recognised and kept. m_deliveries counts the deliveries still under way.
 */
#include "Paster.h"

#include "AccessibilityPermission.h"
#include "Config.h"
#include "InputEvent.h"
#include "KeySender.h"
#include "Pasteboard.h"
#include "Platform.h"
#include "Workspace.h"

#include <QDebug>
#include <QTimer>

Paster::Paster(Platform &platform, AccessibilityPermission &permission, QObject *parent)
    : QObject(parent), m_platform(platform), m_permission(permission)
{
}

Paster::Snapshot Paster::snapshot(const Pasteboard &pasteboard)
{
    return pasteboard.copyAll();
}

// An empty snapshot leaves the clipboard empty, not holding the pasted text.
void Paster::restore(Pasteboard &pasteboard, const Snapshot &snapshot)
{
    pasteboard.clearContents();
    if (!snapshot.isEmpty())
        pasteboard.writeItems(snapshot);
}

void Paster::postPaste(KeySender &keys)
{
    keys.postChord(KeyCode::v, ModifierFlag::command);
}

void Paster::postCopy(KeySender &keys)
{
    keys.postChord(KeyCode::c, ModifierFlag::command);
}

void Paster::pasteThenRestore(bool restore, Snapshot snapshot, qint64 written)
{
    // The read count is taken before the chord goes out; taken later, it could already include the
    // target's read and the text would look unread.
    const auto readsBefore = m_platform.pasteboard().contentReads();
    postPaste(m_platform.keys());
    if (restore)
        restoreAfterPaste(std::move(snapshot), written, readsBefore, [] {});
}

void Paster::restoreAfterPaste(Snapshot snapshot, qint64 written, std::optional<quint64> readsBefore,
                               std::function<void()> done)
{
    // The wait starts once the keys have reached the window system: a busy
    // compositor can hold them back long enough for the old clipboard to
    // come back together with them.
    m_platform.keys().whenDelivered(
        this, [this, snapshot = std::move(snapshot), written, readsBefore, done = std::move(done)]() mutable {
            later(restoreDelayMs, [this, snapshot = std::move(snapshot), written, readsBefore, done = std::move(done)] {
                restoreOnceRead(snapshot, written, readsBefore, restoreDelayMs, done);
            });
        });
}

// Polls until the text has been read, the clipboard has changed or waitedMs reaches
// readDeadlineMs. waitedMs starts at restoreDelayMs, which has already passed, and grows by
// readPollMs a round. Without a read count there is nothing to wait for, so the first call goes
// straight to the restore.
void Paster::restoreOnceRead(const Snapshot &snapshot, qint64 written, std::optional<quint64> readsBefore,
                             int waitedMs, const std::function<void()> &done)
{
    const Pasteboard &pasteboard = m_platform.pasteboard();
    // A busy application handles the keystroke late, and reads the text only
    // then: putting the old clipboard back before that would paste it instead.
    const bool unread = readsBefore && pasteboard.contentReads() == readsBefore;
    if (unread && pasteboard.changeCount() == written && waitedMs < readDeadlineMs) {
        later(readPollMs, [this, snapshot, written, readsBefore, waitedMs, done] {
            restoreOnceRead(snapshot, written, readsBefore, waitedMs + readPollMs, done);
        });
        return;
    }
    restoreUnlessCopied(snapshot, written);
    done();
}

void Paster::restoreUnlessCopied(const Snapshot &snapshot, qint64 written)
{
    Pasteboard &pasteboard = m_platform.pasteboard();
    // Something was copied after Varnelo's text: that is the user's
    // clipboard now, and the old one must not replace it.
    if (pasteboard.changeCount() != written)
        return;
    Paster::restore(pasteboard, snapshot);
}

void Paster::deliver(const QString &text, const std::optional<RunningApp> &target)
{
    const bool permitted = m_permission.isPermitted();
    const bool restoreFlag = permitted && Config::restoreClipboard();
    // Counted before the snapshot is requested, so a delivery waiting for it is already under way;
    // endDelivery takes it off again.
    ++m_deliveries;

    if (restoreFlag) {
        m_platform.pasteboard().readSnapshot(snapshotDeadline, this,
                                             [this, text, target](std::optional<Snapshot> saved) {
            if (!saved) {
                qWarning().noquote() << QStringLiteral(
                    "The application that owns the clipboard did not hand over its contents within %1 s, so the "
                    "text was pasted without saving them and stays on the clipboard.")
                                            .arg(double(snapshotDeadline.count()) / 1000.0);
            }
            pasteText(text, target, std::move(saved));
        });
    } else {
        // Nothing comes back, so nothing needs to be read.
        pasteText(text, target, std::nullopt);
    }

    // Without permission pasteText has been called directly above, so the text is already on the
    // clipboard when this is emitted, and it is not replaced afterwards.
    if (!permitted)
        emit permissionNeeded();
}

void Paster::copyForHand(const QString &text)
{
    Pasteboard &pasteboard = m_platform.pasteboard();
    pasteboard.clearContents();
    pasteboard.setString(text);
}

void Paster::pasteText(const QString &text, const std::optional<RunningApp> &target, std::optional<Snapshot> saved)
{
    Pasteboard &pasteboard = m_platform.pasteboard();
    pasteboard.clearContents();
    pasteboard.setString(text);
    // Read after both changes, so it identifies this text. If it is 7 here and 8 at restore time,
    // something else was copied and the old clipboard stays away.
    const qint64 written = pasteboard.changeCount();
    if (target)
        m_platform.workspace().activate(*target);

    // Activation was requested just before, and the delay gives the target time to come forward
    // before the chord is posted.
    later(pasteDelayMs, [this, saved = std::move(saved), written]() mutable {
        const auto readsBefore = m_platform.pasteboard().contentReads();
        postPaste(m_platform.keys());
        if (!saved) {
            endDelivery();
            return;
        }
        restoreAfterPaste(std::move(*saved), written, readsBefore, [this] { endDelivery(); });
    });
}

void Paster::endDelivery()
{
    if (m_deliveries > 0)
        --m_deliveries;
    emit delivered();
}

void Paster::later(int ms, std::function<void()> step)
{
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // The timer is a child of this object, so steps still pending vanish with it. deleteLater
    // waits for the event loop, which keeps the timer and the running step alive until the step
    // returns.
    connect(timer, &QTimer::timeout, this, [timer, step = std::move(step)] {
        timer->deleteLater();
        step();
    });
    timer->start(ms);
}
