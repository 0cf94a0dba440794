#include "FileWatch.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What removing, renaming or replacing a file does to it: its link count
// changes (an attribute), or it goes or moves itself.
constexpr uint32_t goneEvents = IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

} // namespace

FileWatch::FileWatch(QObject *parent) : QObject(parent) {}

FileWatch::~FileWatch()
{
    if (m_inotify >= 0)
        ::close(m_inotify);
}

bool FileWatch::watch(const QString &path)
{
    stop();
    if (m_inotify < 0) {
        m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_inotify < 0)
            return false;
        m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &FileWatch::readEvents);
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat status{};
    if (::stat(name.constData(), &status) != 0)
        return false;
    m_watch = ::inotify_add_watch(m_inotify, name.constData(), goneEvents);
    if (m_watch < 0)
        return false;
    m_path = path;
    m_device = status.st_dev;
    m_inode = status.st_ino;
    // Gone between the look and the watch: nothing would tell.
    if (!stillThere()) {
        stop();
        return false;
    }
    return true;
}

void FileWatch::stop()
{
    if (m_watch >= 0)
        ::inotify_rm_watch(m_inotify, m_watch);
    m_watch = -1;
}

bool FileWatch::stillThere() const
{
    struct stat status{};
    return ::stat(QFile::encodeName(m_path).constData(), &status) == 0 && status.st_dev == m_device
           && status.st_ino == m_inode;
}

void FileWatch::readEvents()
{
    // Events of a watch already replaced are read and passed over.
    alignas(inotify_event) char buffer[4096];
    bool touched = false;
    for (;;) {
        const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            touched = touched || (m_watch >= 0 && event->wd == m_watch);
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (!touched || stillThere())
        return;
    stop();
    emit gone();
}
