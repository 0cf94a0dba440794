#pragma once

#include <QObject>
#include <QString>

#include <sys/types.h>

class QSocketNotifier;

// Tells when the file at a path stops being there: removed, renamed away or
// replaced by another. It waits on inotify, so nothing wakes while the file
// stays as it is.
class FileWatch : public QObject
{
    Q_OBJECT
public:
    explicit FileWatch(QObject *parent = nullptr);
    ~FileWatch() override;

    // Watches the file now at `path`, in place of any watched before. False
    // when it cannot be watched: there is no file there, or the system gives
    // this process no inotify instance or watch.
    bool watch(const QString &path);
    void stop();
    bool isWatching() const { return m_watch >= 0; }

signals:
    // The watched file is no longer at its path; the watch has ended.
    void gone();

private:
    void readEvents();
    bool stillThere() const;

    int m_inotify = -1;
    int m_watch = -1;
    QSocketNotifier *m_notifier = nullptr;
    QString m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};
