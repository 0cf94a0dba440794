#pragma once

#include "SettingsError.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The per-user settings store: a typed key/value file in the user's
// configuration folder. Values are strings, booleans, integers or string
// arrays; a read that asks for another type than the one stored answers
// "absent". The file is readable by the user alone.
//
// Several Varnelo processes (the tray application, the command line) share the
// file. Every write reads the file afresh under a lock held beside it, changes
// its one key and replaces the file atomically, so a change made by another
// process in the meantime is kept and an interrupted write leaves the previous
// settings intact. Changes made elsewhere are picked up on the next read.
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

    // Integers are kept exactly up to this size either side of zero; a stored
    // number beyond it reads as absent.
    static constexpr qint64 largestInteger = qint64(1) << 53;

    QString filePath() const { return m_path; }

    std::optional<QString> string(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    std::optional<QStringList> stringArray(const QString &key) const;
    bool contains(const QString &key) const;

    // Each write reports why it could not be kept; then the file, and what
    // this store reads, are unchanged.
    std::optional<SettingsError> setString(const QString &key, const QString &value);
    std::optional<SettingsError> setBoolean(const QString &key, bool value);
    std::optional<SettingsError> setInteger(const QString &key, qint64 value);
    std::optional<SettingsError> setStringArray(const QString &key, const QStringList &value);
    std::optional<SettingsError> remove(const QString &key);

private:
    // `value` absent removes the key.
    std::optional<SettingsError> change(const QString &key, const std::optional<QJsonValue> &value);
    void reloadIfChanged() const;
    void remember(const QJsonObject &values) const;

    QString m_path;
    mutable QJsonObject m_values;
    mutable QDateTime m_loadedModified;
    mutable qint64 m_loadedSize = -1;
};
