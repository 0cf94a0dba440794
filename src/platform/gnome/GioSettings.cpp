// GIO first: its headers use names Qt defines as macros.
#include <gio/gio.h>

#include "GioSettings.h"

#include <memory>
#include <vector>

namespace {

// Dropping the last owner must release one GObject reference, not call delete, because GLib
// allocates and counts the object itself.
struct ObjectUnref
{
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
// A GSettingsSchema is reference counted but is not a GObject, so it needs its own unref function;
// g_object_unref must not be used on it.
struct SchemaUnref
{
    void operator()(GSettingsSchema *schema) const
    {
        if (schema)
            g_settings_schema_unref(schema);
    }
};
using SettingsPtr = std::unique_ptr<GSettings, ObjectUnref>;
using SchemaPtr = std::unique_ptr<GSettingsSchema, SchemaUnref>;

// The settings object for `key`, or why there is none. GIO aborts the
// program on a schema or key it does not know, so both are looked up first.
GnomeSettings::Result<SettingsPtr> open(const GnomeSettings::Key &key, const GVariantType *type)
{
    // The default source is borrowed, so it is not released here. It is null when the system has
    // no schemas at all, and that case ends as schemaMissing too. TRUE makes the lookup search the
    // parent sources as well.
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    SchemaPtr schema(source ? g_settings_schema_source_lookup(source, key.schema.toUtf8().constData(), TRUE)
                            : nullptr);
    if (!schema)
        return GnomeSettingsError::schemaMissing(key.schema);
    const QByteArray name = key.key.toUtf8();
    if (!g_settings_schema_has_key(schema.get(), name.constData()))
        return GnomeSettingsError::keyMissing(key.schema, key.key);
    // The key object is a reference of our own, while its value type is borrowed from it. The
    // comparison therefore has to come before the unref.
    GSettingsSchemaKey *schemaKey = g_settings_schema_get_key(schema.get(), name.constData());
    const bool typeMatches = g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey), type);
    g_settings_schema_key_unref(schemaKey);
    if (!typeMatches)
        return GnomeSettingsError::wrongType(key.schema, key.key);
    // A relocatable schema needs its path; a fixed one must not be given one.
    const char *fixedPath = g_settings_schema_get_path(schema.get());
    if (!fixedPath && key.path.isEmpty())
        return GnomeSettingsError::keyMissing(key.schema, key.key);
    const QByteArray path = key.path.toUtf8();
    // The null backend picks the default one. The new settings object keeps its own reference to
    // the schema, so `schema` may be released on return.
    GSettings *settings = g_settings_new_full(schema.get(), nullptr, fixedPath ? nullptr : path.constData());
    return SettingsPtr(settings);
}

// Runs `readValue` on an opened key. The settings object dies when this returns, so `readValue`
// must hand back a value that owns its data.
template<typename T, typename Read>
GnomeSettings::Result<T> read(const GnomeSettings::Key &key, const GVariantType *type, Read readValue)
{
    auto opened = open(key, type);
    if (const auto *error = std::get_if<GnomeSettingsError>(&opened))
        return *error;
    return readValue(std::get<SettingsPtr>(opened).get(), key.key.toUtf8().constData());
}

// Counterpart of `read` for changes: `writeValue` returns GIO's success flag, and a locked key and
// a refused value both end as notWritable.
template<typename Write>
std::optional<GnomeSettingsError> write(const GnomeSettings::Key &key, const GVariantType *type, Write writeValue)
{
    auto opened = open(key, type);
    if (const auto *error = std::get_if<GnomeSettingsError>(&opened))
        return *error;
    GSettings *settings = std::get<SettingsPtr>(opened).get();
    const QByteArray name = key.key.toUtf8();
    // The writability test comes first, so a locked key is never handed to the setter.
    if (!g_settings_is_writable(settings, name.constData()) || !writeValue(settings, name.constData()))
        return GnomeSettingsError::notWritable(key.schema, key.key);
    // The write reaches the settings daemon before we answer, so whoever
    // reads next (the shell, a test) sees it.
    g_settings_sync();
    return std::nullopt;
}

} // namespace

GnomeSettings::Result<bool> GioSettings::boolean(const Key &key) const
{
    return read<bool>(key, G_VARIANT_TYPE_BOOLEAN, [](GSettings *settings, const char *name) {
        return bool(g_settings_get_boolean(settings, name));
    });
}

GnomeSettings::Result<QString> GioSettings::string(const Key &key) const
{
    return read<QString>(key, G_VARIANT_TYPE_STRING, [](GSettings *settings, const char *name) {
        // GIO hands over a fresh copy, which is ours to free once QString has converted it.
        gchar *value = g_settings_get_string(settings, name);
        QString text = QString::fromUtf8(value);
        g_free(value);
        return text;
    });
}

GnomeSettings::Result<QStringList> GioSettings::strings(const Key &key) const
{
    return read<QStringList>(key, G_VARIANT_TYPE_STRING_ARRAY, [](GSettings *settings, const char *name) {
        gchar **values = g_settings_get_strv(settings, name);
        QStringList list;
        // The array ends with a null pointer instead of carrying a length; an empty setting gives
        // an empty list.
        for (gchar **value = values; value && *value; ++value)
            list << QString::fromUtf8(*value);
        g_strfreev(values);
        return list;
    });
}

std::optional<GnomeSettingsError> GioSettings::setBoolean(const Key &key, bool value)
{
    return write(key, G_VARIANT_TYPE_BOOLEAN, [value](GSettings *settings, const char *name) {
        return g_settings_set_boolean(settings, name, value);
    });
}

std::optional<GnomeSettingsError> GioSettings::setString(const Key &key, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    return write(key, G_VARIANT_TYPE_STRING, [&utf8](GSettings *settings, const char *name) {
        return g_settings_set_string(settings, name, utf8.constData());
    });
}

std::optional<GnomeSettingsError> GioSettings::setStrings(const Key &key, const QStringList &value)
{
    // These byte arrays own the text that `pointers` refers to, so they have to stay alive and
    // unchanged until `write` has returned.
    QList<QByteArray> utf8;
    for (const QString &item : value)
        utf8 << item.toUtf8();
    std::vector<const gchar *> pointers;
    for (const QByteArray &item : utf8)
        pointers.push_back(item.constData());
    // GIO finds the end by this null: {"a", "b"} is passed as three pointers, and an empty list as
    // the null alone, which stores an empty array.
    pointers.push_back(nullptr);
    return write(key, G_VARIANT_TYPE_STRING_ARRAY, [&pointers](GSettings *settings, const char *name) {
        return g_settings_set_strv(settings, name, pointers.data());
    });
}
