#pragma once

#include <QString>

// A GNOME setting that could not be read or changed. description() is the
// user's sentence; nothing changed when one is reported.
class GnomeSettingsError
{
public:
    enum class Kind {
        // The schema is not installed: that part of GNOME is missing here.
        schemaMissing,
        // The schema has no such key (another GNOME version).
        keyMissing,
        // The key is locked by the administrator, or the value was refused.
        notWritable,
        // The value stored has another type than the one asked for.
        wrongType,
        // Every key combination Varnelo would give its shortcut is taken by
        // the user's own shortcuts (the key names the command).
        shortcutsTaken,
    };

    static GnomeSettingsError schemaMissing(const QString &schema);
    static GnomeSettingsError keyMissing(const QString &schema, const QString &key);
    static GnomeSettingsError notWritable(const QString &schema, const QString &key);
    static GnomeSettingsError wrongType(const QString &schema, const QString &key);
    static GnomeSettingsError shortcutsTaken(const QString &command);

    Kind kind() const { return m_kind; }
    QString description() const;

    friend bool operator==(const GnomeSettingsError &, const GnomeSettingsError &) = default;

private:
    GnomeSettingsError(Kind kind, QString schema, QString key);

    Kind m_kind;
    QString m_schema;
    QString m_key;
};
