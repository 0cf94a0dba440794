#pragma once

#include <QString>

// A settings change that was not kept. description() is the user's sentence;
// nothing in the settings file changed when one is reported.
class SettingsError
{
public:
    enum class Kind {
        // The existing file could not be read, so it was not replaced.
        unreadable,
        // The new settings could not be written (a read-only folder, a folder
        // where the file belongs, a full disk).
        notSaved,
        // A number the settings file cannot hold exactly.
        outOfRange,
    };

    static SettingsError unreadable(const QString &path, const QString &reason);
    static SettingsError notSaved(const QString &path, const QString &reason);
    static SettingsError outOfRange(const QString &key, qint64 value);

    Kind kind() const { return m_kind; }
    QString description() const;

    friend bool operator==(const SettingsError &, const SettingsError &) = default;

private:
    SettingsError(Kind kind, QString subject, QString reason);

    Kind m_kind;
    // The file's path, or the key for outOfRange.
    QString m_subject;
    QString m_reason;
};
