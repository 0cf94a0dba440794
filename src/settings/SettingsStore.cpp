/*
 * Keeps typed settings in a JSON file that several processes may write. Getters first call
 * reloadIfChanged, which parses the file again only when its size or modification time differs
 * from the last load. Setters and remove go through change, which takes a lock, reads the file
 * afresh, alters one key and replaces the file as a whole. The values in memory are only a cache
 * for the getters: a write starts from the file, never from them.
 */
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

SettingsStore *g_override = nullptr;

constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// What reading the settings file found.
struct FileContents
{
    enum class State {
        missing,
        read,
        // Not a JSON object: kept aside before the file is written again.
        corrupt,
        // Exists but cannot be read (no permission, a folder in its place).
        unreadable,
    };
    State state = State::missing;
    QJsonObject values;
    QString reason;
    QDateTime modified;
    qint64 size = -1;
};

FileContents readFile(const QString &path)
{
    FileContents contents;
    const QFileInfo info(path);
    // exists() follows links and is false for one that leads nowhere; the link test sends such a
    // path on to the open below.
    if (!info.exists() && !info.isSymLink())
        return contents;
    if (info.isDir()) {
        contents.state = FileContents::State::unreadable;
        contents.reason = QStringLiteral("a folder stands in its place");
        return contents;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that vanished between the check above and the open counts as missing, so a write
        // can still go ahead and create it.
        contents.state = file.error() == QFileDevice::OpenError && !QFileInfo::exists(path)
                             ? FileContents::State::missing
                             : FileContents::State::unreadable;
        contents.reason = file.errorString();
        return contents;
    }
    // Time and size come from the open file before its content is read, so a change made during
    // the read leaves stamps that no longer match, and a later getter loads again.
    contents.modified = file.fileTime(QFileDevice::FileModificationTime);
    contents.size = file.size();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        contents.state = FileContents::State::unreadable;
        contents.reason = file.errorString();
        return contents;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isObject()) {
        contents.state = FileContents::State::read;
        contents.values = doc.object();
    } else {
        // A blank file counts as settings without keys. Other content that is no JSON object, such
        // as [1], is corrupt.
        contents.state = bytes.trimmed().isEmpty() ? FileContents::State::read : FileContents::State::corrupt;
    }
    return contents;
}

// An exclusive lock on a file beside the settings, held for one
// read-modify-write. The system lets go of it when the process ends, so a
// writer that dies never blocks the others.
class WriteLock
{
public:
    explicit WriteLock(const QString &path)
    {
        // The lock is on a separate file because each commit puts a new file in place of the
        // settings; a lock on the old one would not hold back a writer that opens the new one.
        // O_CLOEXEC keeps programs started meanwhile from inheriting the descriptor and the lock
        // with it.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_errno = errno;
            return;
        }
        while (::flock(m_fd, LOCK_EX) != 0) {
            // A signal can end the wait without granting the lock, so it is asked for again.
            if (errno == EINTR)
                continue;
            // Saved before close, which may overwrite errno.
            m_errno = errno;
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
    ~WriteLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    bool held() const { return m_fd >= 0; }
    QString reason() const { return qt_error_string(m_errno); }

private:
    int m_fd = -1;
    int m_errno = 0;
};

bool ensureFolder(const QString &folder)
{
    QDir dir(folder);
    if (dir.exists())
        return true;
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    // Reached only for a folder just created; an existing one keeps its permissions.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

} // namespace

SettingsStore::SettingsStore(QString filePath)
    : m_path(std::move(filePath))
{
}

QString SettingsStore::defaultFilePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/varnelo/settings.json");
}

SettingsStore &SettingsStore::shared()
{
    if (g_override)
        return *g_override;
    static SettingsStore store(defaultFilePath());
    return store;
}

void SettingsStore::setShared(SettingsStore *store)
{
    g_override = store;
}

void SettingsStore::reloadIfChanged() const
{
    const QFileInfo info(m_path);
    if (!info.exists()) {
        m_values = {};
        m_loadedSize = -1;
        m_loadedModified = {};
        return;
    }
    // m_loadedSize starts at -1, a size no file has, so the first read of an existing file loads
    // it.
    if (info.size() == m_loadedSize && info.lastModified() == m_loadedModified)
        return;

    const FileContents contents = readFile(m_path);
    switch (contents.state) {
    case FileContents::State::unreadable:
        return; // keep what we had; a later read tries again
    case FileContents::State::missing:
    case FileContents::State::read:
    case FileContents::State::corrupt:
        // A corrupt file gives empty values, so its keys read as absent; the stamps keep it from
        // being parsed again until it changes.
        m_values = contents.values;
        m_loadedSize = contents.size;
        m_loadedModified = contents.modified;
        return;
    }
}

// Called while change() still holds the lock, so the stamps belong to the values just written or
// confirmed, and the next getter need not parse the file.
void SettingsStore::remember(const QJsonObject &values) const
{
    m_values = values;
    const QFileInfo written(m_path);
    m_loadedSize = written.size();
    m_loadedModified = written.lastModified();
}

std::optional<QString> SettingsStore::string(const QString &key) const
{
    reloadIfChanged();
    const QJsonValue v = m_values.value(key);
    // An absent key gives an undefined value, so this one test covers both a missing setting and
    // one of another type.
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<bool> SettingsStore::boolean(const QString &key) const
{
    reloadIfChanged();
    const QJsonValue v = m_values.value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

std::optional<qint64> SettingsStore::integer(const QString &key) const
{
    reloadIfChanged();
    const QJsonValue v = m_values.value(key);
    if (!v.isDouble())
        return std::nullopt;
    // Checked before converting: a number beyond what qint64 holds (1e300)
    // has no integer value at all.
    const double d = v.toDouble();
    if (!(d >= -double(largestInteger) && d <= double(largestInteger)))
        return std::nullopt;
    const auto i = static_cast<qint64>(d);
    // Turns fractions away: 2.5 converts to 2, which differs from 2.5, so it reads as absent.
    if (static_cast<double>(i) != d)
        return std::nullopt;
    return i;
}

std::optional<QStringList> SettingsStore::stringArray(const QString &key) const
{
    reloadIfChanged();
    const QJsonValue v = m_values.value(key);
    if (!v.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue &item : v.toArray()) {
        // One item of another type makes the whole list absent; ["a", 1] does not become ["a"].
        if (!item.isString())
            return std::nullopt;
        out << item.toString();
    }
    return out;
}

bool SettingsStore::contains(const QString &key) const
{
    reloadIfChanged();
    return m_values.contains(key);
}

std::optional<SettingsError> SettingsStore::setString(const QString &key, const QString &value)
{
    return change(key, QJsonValue(value));
}

std::optional<SettingsError> SettingsStore::setBoolean(const QString &key, bool value)
{
    return change(key, QJsonValue(value));
}

std::optional<SettingsError> SettingsStore::setInteger(const QString &key, qint64 value)
{
    // The limits themselves pass: 9007199254740992 is kept, while 9007199254740993 is refused,
    // since the double that integer() reads could not hold it.
    if (value > largestInteger || value < -largestInteger)
        return SettingsError::outOfRange(key, value);
    return change(key, QJsonValue(value));
}

std::optional<SettingsError> SettingsStore::setStringArray(const QString &key, const QStringList &value)
{
    return change(key, QJsonArray::fromStringList(value));
}

std::optional<SettingsError> SettingsStore::remove(const QString &key)
{
    return change(key, std::nullopt);
}

std::optional<SettingsError> SettingsStore::change(const QString &key, const std::optional<QJsonValue> &value)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!ensureFolder(folder))
        return SettingsError::notSaved(m_path, QStringLiteral("its folder could not be created"));

    // Needs the folder made above. It is held until this method returns, so reading, changing and
    // replacing form one step for the other writers.
    const WriteLock lock(m_path + QStringLiteral(".lock"));
    if (!lock.held())
        return SettingsError::notSaved(m_path, lock.reason());

    // Read afresh under the lock: another process may have written since.
    const FileContents contents = readFile(m_path);
    if (contents.state == FileContents::State::unreadable)
        return SettingsError::unreadable(m_path, contents.reason);

    QJsonObject values = contents.values;
    if (value)
        values.insert(key, *value);
    else
        values.remove(key);
    // Storing an equal value or removing an absent key leaves the file untouched. A corrupt file
    // also comes with empty values, so a removal would look like no change; it is excluded here
    // and gets replaced below.
    if (contents.state != FileContents::State::corrupt && values == contents.values) {
        remember(values);
        return std::nullopt;
    }

    // A file we could not understand is kept aside rather than overwritten,
    // so nothing the user had is lost without a trace.
    if (contents.state == FileContents::State::corrupt) {
        const QString aside = m_path + QStringLiteral(".unreadable");
        // QFile::copy does not overwrite, so an earlier copy has to go first. If the copy fails,
        // the change stops before the settings file is touched.
        QFile::remove(aside);
        if (!QFile::copy(m_path, aside))
            return SettingsError::notSaved(m_path, QStringLiteral("the unreadable file could not be kept aside"));
    }

    // Writes go to a temporary file that takes the real name only on commit; a return before that
    // leaves the previous settings in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return SettingsError::notSaved(m_path, file.errorString());
    // Set before any content is written, because the settings may include secrets.
    file.setPermissions(ownerOnly);
    const QByteArray bytes = QJsonDocument(values).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return SettingsError::notSaved(m_path, file.errorString());
    QFile::setPermissions(m_path, ownerOnly);
    // Only after the commit, so a failed write leaves the cached values as they were.
    remember(values);
    return std::nullopt;
}
