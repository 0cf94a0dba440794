/*
 * Holds the settings as one JSON object in memory and mirrors it to a file. Reads and writes first
 * call reloadIfChanged(), which loads the file again only when its size or modification time
 * differs from the last load or save. A write then changes the object and has save() replace the
 * whole file. Const reads update this cache too, without locking, so a store must be used from one
 * thread at a time.
 */
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Not owned: whoever sets a store must keep it alive until it is replaced or reset with nullptr.
SettingsStore *g_override = nullptr;

constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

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
        // -1 means nothing has been loaded from a file. Values set while no file could be written
        // therefore stay in memory; only the loss of a file known from a load or save clears them.
        if (m_loadedSize != -1) {
            m_values = {};
            m_loadedSize = -1;
            m_loadedModified = {};
            m_unreadable = false;
        }
        return;
    }
    const QDateTime modified = info.lastModified();
    if (info.size() == m_loadedSize && modified == m_loadedModified)
        return;

    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return; // keep what we had; a later read tries again
    const QByteArray bytes = file.readAll();
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    m_values = doc.isObject() ? doc.object() : QJsonObject();
    // Content that isn't a JSON object, such as broken JSON or `[1]`, is marked so that save()
    // sets it aside; a blank file just counts as no settings.
    m_unreadable = !doc.isObject() && !bytes.trimmed().isEmpty();
    m_loadedSize = info.size();
    m_loadedModified = modified;
}

std::optional<QString> SettingsStore::string(const QString &key) const
{
    reloadIfChanged();
    const QJsonValue v = m_values.value(key);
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
    const double d = v.toDouble();
    const auto i = static_cast<qint64>(d);
    // A stored 3.5 truncates to 3, and 3.0 != 3.5, so it counts as absent; a stored 3.0 gives 3.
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

bool SettingsStore::setString(const QString &key, const QString &value)
{
    return write(key, value);
}

bool SettingsStore::setBoolean(const QString &key, bool value)
{
    return write(key, value);
}

bool SettingsStore::setInteger(const QString &key, qint64 value)
{
    return write(key, value);
}

bool SettingsStore::setStringArray(const QString &key, const QStringList &value)
{
    return write(key, QJsonArray::fromStringList(value));
}

bool SettingsStore::remove(const QString &key)
{
    reloadIfChanged();
    if (!m_values.contains(key))
        return true;
    m_values.remove(key);
    return save();
}

bool SettingsStore::write(const QString &key, const QJsonValue &value)
{
    reloadIfChanged();
    m_values.insert(key, value);
    return save();
}

bool SettingsStore::save() const
{
    const QFileInfo info(m_path);
    QDir dir = info.absoluteDir();
    if (!dir.exists()) {
        if (!dir.mkpath(QStringLiteral(".")))
            return false;
        QFile::setPermissions(dir.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner);
    }

    // A file we could not understand is kept aside rather than overwritten,
    // so nothing the user had is lost without a trace.
    if (info.exists() && m_unreadable) {
        const QString aside = m_path + QStringLiteral(".unreadable");
        // QFile::rename() doesn't overwrite, so an older set-aside copy has to go first.
        QFile::remove(aside);
        QFile::rename(m_path, aside);
        m_unreadable = false;
    }

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before the contents are written, so the temporary file is already limited to its owner
    // when it receives them.
    file.setPermissions(ownerOnly);
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    // QSaveFile remembers a failed write, so commit() also reports an error from the write above.
    if (!file.commit())
        return false;
    QFile::setPermissions(m_path, ownerOnly);

    // Recording the new size and time keeps the next read from loading our own write again.
    const QFileInfo written(m_path);
    m_loadedSize = written.size();
    m_loadedModified = written.lastModified();
    return true;
}
