#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The application's information dictionary: configuration fixed when Varnelo
// was built (the account service address, a default server address, default
// API keys and the version string). Tests substitute any dictionary they need.
class Bundle
{
public:
    static constexpr auto cloudURLKey = "MorvantaCloudURL";
    static constexpr auto serverURLKey = "MorvantaServerURL";
    static constexpr auto geminiKeyKey = "MorvantaGeminiKey";
    static constexpr auto grokKeyKey = "MorvantaGrokKey";
    static constexpr auto versionKey = "CFBundleShortVersionString";

    // The dictionary in force: the one compiled in, or the one a test set.
    static const QVariantMap &info();
    // The dictionary compiled into this build.
    static QVariantMap builtIn();
    // Replaces the dictionary in force; `std::nullopt` returns to the built-in one.
    static void override(std::optional<QVariantMap> info);

    static bool contains(const char *key);
    // The value under `key` when it is a string.
    static std::optional<QString> string(const char *key);
    static QString version();
};
