#include "CopySelectionJob.h"

#include "Pasteboard.h"
#include "Paster.h"
#include "Platform.h"
#include "SelectionGrabber.h"

#include <QDebug>
#include <QTimer>

CopySelectionJob::CopySelectionJob(Platform &platform, QObject *parent)
    : QObject(parent), m_platform(platform), m_sleep(new QTimer(this))
{
    m_sleep->setSingleShot(true);
    connect(m_sleep, &QTimer::timeout, this, &CopySelectionJob::poll);
}

void CopySelectionJob::start(QObject *context, Completion completion)
{
    m_context = context;
    m_completion = std::move(completion);
    m_platform.pasteboard().readSnapshot(Paster::snapshotDeadline, this, [this](std::optional<QList<PasteboardItem>> saved) {
        if (!saved) {
            // The user's clipboard could not be read, so it could not be put
            // back either: copying over it would lose it for good.
            qWarning().noquote() << QStringLiteral(
                "The application that owns the clipboard did not hand over its contents within %1 s, so the "
                "selection was not copied.")
                                        .arg(double(Paster::snapshotDeadline.count()) / 1000.0);
            m_polls = SelectionGrabber::copyPolls;
            m_nothingCopied = true;
            m_sleep->start(0);
            return;
        }
        m_snapshot = std::move(*saved);
        Pasteboard &pasteboard = m_platform.pasteboard();
        m_keptCount = pasteboard.changeCount();
        Paster::postCopy(m_platform.keys());
        // The polls run after the caller has returned, so the completion
        // always comes later.
        m_sleep->start(0);
    });
}

void CopySelectionJob::poll()
{
    // A poll that finds the count changed does not sleep: the remaining polls
    // follow at once.
    while (m_polls < SelectionGrabber::copyPolls) {
        ++m_polls;
        if (m_platform.pasteboard().changeCount() == m_keptCount) {
            m_sleep->start(SelectionGrabber::copyPollIntervalMs);
            return;
        }
    }
    finish();
}

void CopySelectionJob::finish()
{
    Pasteboard &pasteboard = m_platform.pasteboard();
    std::optional<QString> result;
    if (!m_nothingCopied && pasteboard.changeCount() != m_keptCount) {
        const auto copied = pasteboard.string();
        Paster::restore(pasteboard, m_snapshot);
        if (copied && !copied->trimmed().isEmpty())
            result = copied->trimmed();
    }
    if (m_context && m_completion)
        m_completion(result);
    deleteLater();
}
