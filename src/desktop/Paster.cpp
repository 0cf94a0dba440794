#include "Paster.h"

#include "AccessibilityPermission.h"
#include "Config.h"
#include "InputEvent.h"
#include "KeySender.h"
#include "Pasteboard.h"
#include "Platform.h"
#include "Workspace.h"

#include <QTimer>

Paster::Paster(Platform &platform, AccessibilityPermission &permission, QObject *parent)
    : QObject(parent), m_platform(platform), m_permission(permission)
{
}

Paster::Snapshot Paster::snapshot(const Pasteboard &pasteboard)
{
    Snapshot items;
    for (qsizetype index = 0; index < pasteboard.itemCount(); ++index) {
        PasteboardItem copy;
        for (const QString &type : pasteboard.types(index)) {
            if (const auto data = pasteboard.data(index, type))
                copy.setData(type, *data);
        }
        items << copy;
    }
    return items;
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
    if (restore) {
        later(restoreDelayMs, [this, snapshot = std::move(snapshot), written] {
            Pasteboard &pasteboard = m_platform.pasteboard();
            // Something was copied after Varnelo's text: that is the
            // user's clipboard now, and the old one must not replace it.
            if (pasteboard.changeCount() != written)
                return;
            Paster::restore(pasteboard, snapshot);
        });
    }
}

void Paster::deliver(const QString &text, const std::optional<RunningApp> &target)
{
    const bool permitted = m_permission.isPermitted();
    const bool restoreFlag = permitted && Config::restoreClipboard();

    Pasteboard &pasteboard = m_platform.pasteboard();
    Snapshot saved = snapshot(pasteboard);
    pasteboard.clearContents();
    pasteboard.setString(text);
    const qint64 written = pasteboard.changeCount();
    if (target)
        m_platform.workspace().activate(*target);

    later(pasteDelayMs, [this, restoreFlag, saved = std::move(saved), written]() mutable {
        pasteThenRestore(restoreFlag, std::move(saved), written);
    });

    if (!permitted)
        emit permissionNeeded();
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
