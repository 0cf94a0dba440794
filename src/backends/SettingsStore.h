#pragma once

#include <QJsonObject>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The per-user settings store: a typed key/value file in the user's
// configuration folder. Values are strings, booleans, integers or string
// arrays; a read that asks for another type than the one stored answers
// "absent". Every write replaces the file atomically, so an interrupted write
// leaves the previous settings intact, and the file is readable by the user
// alone. Changes made by another Varnelo process are picked up on the next read.
class SettingsStore
{
public:
    explicit SettingsStore(QString filePath);

    // The store every part of the program shares. Until `setShared` is called
    // it is the file "varnelo/settings.json" in the user's configuration folder.
    static SettingsStore &shared();
    // Replaces the shared store (tests use a store in a temporary folder).
    // The caller keeps ownership; pass nullptr to return to the default.
    static void setShared(SettingsStore *store);
    static QString defaultFilePath();

    QString filePath() const { return m_path; }

    std::optional<QString> string(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    std::optional<QStringList> stringArray(const QString &key) const;
    bool contains(const QString &key) const;

    // Each write returns false when the file could not be replaced; the new
    // value still holds for this process.
    bool setString(const QString &key, const QString &value);
    bool setBoolean(const QString &key, bool value);
    bool setInteger(const QString &key, qint64 value);
    bool setStringArray(const QString &key, const QStringList &value);
    bool remove(const QString &key);

private:
    bool write(const QString &key, const QJsonValue &value);
    void reloadIfChanged() const;
    bool save() const;

    QString m_path;
    mutable QJsonObject m_values;
    mutable QDateTime m_loadedModified;
    mutable qint64 m_loadedSize = -1;
    mutable bool m_unreadable = false;
};
