/*
 * Answers lookups of build-time settings from one dictionary. Lookups go through info(), which
 * prefers a dictionary set by override() and otherwise serves the compiled one, built on first use
 * and then kept. An empty build setting leaves no key, so contains() tells whether the build
 * supplied it.
 */
#include "Bundle.h"

#include "BuildConfig.h"

namespace {

std::optional<QVariantMap> &overridden()
{
    static std::optional<QVariantMap> info;
    return info;
}

void insertIfSet(QVariantMap &info, const char *key, const char *value)
{
    // An empty build setting means the key is absent from the dictionary.
    if (value && *value)
        info.insert(QString::fromLatin1(key), QString::fromUtf8(value));
}

} // namespace

QVariantMap Bundle::builtIn()
{
    QVariantMap info;
    insertIfSet(info, cloudURLKey, VarneloBuild::cloudURL);
    insertIfSet(info, serverURLKey, VarneloBuild::serverURL);
    insertIfSet(info, geminiKeyKey, VarneloBuild::geminiKey);
    insertIfSet(info, grokKeyKey, VarneloBuild::grokKey);
    insertIfSet(info, versionKey, VarneloBuild::version);
    return info;
}

const QVariantMap &Bundle::info()
{
    // This reference points into the replaceable optional, so a caller must not hold it across
    // override().
    if (overridden())
        return *overridden();
    static const QVariantMap compiled = builtIn();
    return compiled;
}

void Bundle::override(std::optional<QVariantMap> info)
{
    overridden() = std::move(info);
}

bool Bundle::contains(const char *key)
{
    return info().contains(QString::fromLatin1(key));
}

std::optional<QString> Bundle::string(const char *key)
{
    const QVariant v = info().value(QString::fromLatin1(key));
    // A value of another type counts as absent and is not converted.
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

QString Bundle::version()
{
    return string(versionKey).value_or(QString());
}
