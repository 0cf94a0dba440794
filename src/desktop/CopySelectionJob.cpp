#include "CopySelectionJob.h"

#include "Pasteboard.h"
#include "Paster.h"
#include "Platform.h"
#include "SelectionGrabber.h"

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
    Pasteboard &pasteboard = m_platform.pasteboard();
    m_snapshot = Paster::snapshot(pasteboard);
    m_keptCount = pasteboard.changeCount();
    Paster::postCopy(m_platform.keys());
    // The polls run after the caller has returned, so the completion always
    // comes later.
    m_sleep->start(0);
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
    if (pasteboard.changeCount() != m_keptCount) {
        const auto copied = pasteboard.string();
        Paster::restore(pasteboard, m_snapshot);
        if (copied && !copied->trimmed().isEmpty())
            result = copied->trimmed();
    }
    if (m_context && m_completion)
        m_completion(result);
    deleteLater();
}
