#pragma once

#include "PasteboardItem.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class Platform;
class QTimer;

// One run of the copy fallback: snapshot the pasteboard, post Command+C, poll
// the change count six times (sleeping 40 ms after each poll that finds it
// unchanged), then read the copied text and put the user's items back. Deletes
// itself when done. When the snapshot cannot be read in time (the clipboard's
// owner does not answer), nothing is copied and there is no text.
class CopySelectionJob : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<QString>)>;

    CopySelectionJob(Platform &platform, QObject *parent);
    void start(QObject *context, Completion completion);

private:
    void poll();
    void finish();

    Platform &m_platform;
    QTimer *m_sleep;
    QList<PasteboardItem> m_snapshot;
    qint64 m_keptCount = 0;
    int m_polls = 0;
    bool m_nothingCopied = false;
    QPointer<QObject> m_context;
    Completion m_completion;
};
