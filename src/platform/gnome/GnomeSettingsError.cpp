/*
 * Builds the errors for GNOME settings and turns them into sentences for the user. Named factories
 * are the way in, since the constructor is private, and each fills the two text fields the way
 * description() later reads them for that kind.
 */
#include "GnomeSettingsError.h"

GnomeSettingsError::GnomeSettingsError(Kind kind, QString schema, QString key)
    : m_kind(kind), m_schema(std::move(schema)), m_key(std::move(key))
{
}

GnomeSettingsError GnomeSettingsError::schemaMissing(const QString &schema)
{
    return {Kind::schemaMissing, schema, {}};
}

GnomeSettingsError GnomeSettingsError::keyMissing(const QString &schema, const QString &key)
{
    return {Kind::keyMissing, schema, key};
}

GnomeSettingsError GnomeSettingsError::notWritable(const QString &schema, const QString &key)
{
    return {Kind::notWritable, schema, key};
}

GnomeSettingsError GnomeSettingsError::wrongType(const QString &schema, const QString &key)
{
    return {Kind::wrongType, schema, key};
}

// There is no schema to name here, so it stays empty and the command travels in the key field,
// where description() picks it up.
GnomeSettingsError GnomeSettingsError::shortcutsTaken(const QString &command)
{
    return {Kind::shortcutsTaken, {}, command};
}

// The switch has no default, so a compiler can warn when a new Kind lacks a sentence. The last
// return covers a value outside the enum.
QString GnomeSettingsError::description() const
{
    switch (m_kind) {
    case Kind::schemaMissing:
        return QStringLiteral("The GNOME settings “%1” are not installed on this computer, so Varnelo cannot change "
                              "them.")
            .arg(m_schema);
    // Arguments are matched by number, not by place in the text: schema "a.b" and key "c" read “c”
    // in “a.b”.
    case Kind::keyMissing:
        return QStringLiteral("This version of GNOME has no setting “%2” in “%1”, so Varnelo cannot change it.")
            .arg(m_schema, m_key);
    case Kind::notWritable:
        return QStringLiteral("GNOME did not let Varnelo change the setting “%2” in “%1”; it may be locked by your "
                              "administrator.")
            .arg(m_schema, m_key);
    case Kind::wrongType:
        return QStringLiteral("The GNOME setting “%2” in “%1” holds another kind of value than Varnelo expects, so "
                              "Varnelo leaves it alone.")
            .arg(m_schema, m_key);
    case Kind::shortcutsTaken:
        return QStringLiteral("Your own shortcuts already use every key Varnelo would choose. Add one for the command "
                              "“%1” in Settings › Keyboard › Custom Shortcuts.")
            .arg(m_key);
    }
    return {};
}
