/*
 * Finds out which KWin is running and picks the way Control taps are reported. discover does all
 * the D-Bus work and fills Facts; generation and choose compute from those facts alone, so they
 * give the same answer for the same input without a bus.
 */
#include "KWinTapMechanism.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QRegularExpression>

#include <algorithm>

namespace KWinTapMechanism {

namespace {

// Holds for each call; discover makes at most three, so a silent KWin can block it for about 6
// seconds.
constexpr int timeoutMs = 2000;

QDBusMessage kwinCall(const QString &path, const QString &interface, const QString &method)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), path, interface, method);
    // A question about KWin must not launch it in a session that runs without it.
    message.setAutoStartService(false);
    return message;
}

} // namespace

std::optional<int> generation(const Facts &facts)
{
    // KWin 5's plugins are "kwin5_plugin_…"; KWin 6 dropped the number.
    if (!facts.kwinPlugins.isEmpty()) {
        // One "kwin5_" name is enough for 5; a list without such a name counts as 6.
        const bool five = std::any_of(facts.kwinPlugins.cbegin(), facts.kwinPlugins.cend(),
                                      [](const QString &plugin) { return plugin.startsWith(QLatin1String("kwin5_")); });
        return five ? 5 : 6;
    }
    // Takes the digits before the first dot: "KWin version: 12.3" would give 12.
    static const QRegularExpression version(QStringLiteral("KWin version: (\\d+)\\."));
    const QRegularExpressionMatch match = version.match(facts.supportInformation);
    if (match.hasMatch())
        return match.captured(1).toInt();
    return std::nullopt;
}

Kind choose(const Facts &facts)
{
    const std::optional<int> kwin = generation(facts);
    // Without kglobalaccel on KWin 6 nothing reports taps; the shortcut's
    // failure then says why.
    if (kwin && *kwin >= 6)
        return Kind::globalShortcut;
    // An unknown generation ends here too.
    return Kind::modifierOnlyEntry;
}

Facts discover(const QDBusConnection &bus)
{
    Facts facts;
    if (!bus.isConnected())
        return facts;
    QDBusMessage get = kwinCall(QStringLiteral("/Plugins"), QStringLiteral("org.freedesktop.DBus.Properties"),
                                QStringLiteral("Get"));
    for (const char *property : {"LoadedPlugins", "AvailablePlugins"}) {
        get.setArguments({QStringLiteral("org.kde.KWin.Plugins"), QString::fromLatin1(property)});
        const QDBusMessage reply = bus.call(get, QDBus::Block, timeoutMs);
        // Get wraps its answer in a variant, hence the two steps of unwrapping. A failed call adds
        // nothing, and the other property can still fill the list.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            facts.kwinPlugins << reply.arguments().first().value<QDBusVariant>().variant().toStringList();
    }
    if (facts.kwinPlugins.isEmpty()) {
        const QDBusMessage reply = bus.call(
            kwinCall(QStringLiteral("/KWin"), QStringLiteral("org.kde.KWin"), QStringLiteral("supportInformation")),
            QDBus::Block, timeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            facts.supportInformation = reply.arguments().first().toString();
    }
    return facts;
}

} // namespace KWinTapMechanism
