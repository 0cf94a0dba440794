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
    postPaste(m_platform.keys());
    if (!restore)
        return;
    // The wait starts once the keys have reached the window system: a busy
    // compositor can hold them back long enough for the old clipboard to
    // come back before the application asks for the text.
    m_platform.keys().whenDelivered(this, [this, snapshot = std::move(snapshot), written]() mutable {
        later(restoreDelayMs, [this, snapshot = std::move(snapshot), written] { restoreUnlessCopied(snapshot, written); });
    });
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

    if (!permitted)
        emit permissionNeeded();
}

void Paster::pasteText(const QString &text, const std::optional<RunningApp> &target, std::optional<Snapshot> saved)
{
    Pasteboard &pasteboard = m_platform.pasteboard();
    pasteboard.clearContents();
    pasteboard.setString(text);
    const qint64 written = pasteboard.changeCount();
    if (target)
        m_platform.workspace().activate(*target);

    later(pasteDelayMs, [this, saved = std::move(saved), written]() mutable {
        postPaste(m_platform.keys());
        if (!saved) {
            endDelivery();
            return;
        }
        m_platform.keys().whenDelivered(this, [this, snapshot = std::move(*saved), written]() mutable {
            later(restoreDelayMs, [this, snapshot = std::move(snapshot), written] {
                restoreUnlessCopied(snapshot, written);
                endDelivery();
            });
        });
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
    connect(timer, &QTimer::timeout, this, [timer, step = std::move(step)] {
        timer->deleteLater();
        step();
    });
    timer->start(ms);
}
