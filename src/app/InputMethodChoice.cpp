/*
 * Decides whether to set QT_IM_MODULE to "ibus" and does so. The decision in moduleFor() rests
 * only on the Facts passed in; current() reads the environment, the plugin folder and the bus, and
 * apply() joins the two. The cheap checks come first, since the bus query blocks the caller.
 */
#include "InputMethodChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

// GIO names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace InputMethodChoice {

namespace {

bool isGnome(const QByteArray &currentDesktop)
{
    // The variable is a colon-separated list: "ubuntu:GNOME" gives "ubuntu" and "GNOME", and the
    // second matches. Whole names are compared, so "GNOME-Classic" alone does not.
    for (const QByteArray &name : currentDesktop.split(':')) {
        if (name.trimmed().compare("GNOME", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Whether org.freedesktop.IBus has an owner on the session bus, on a
// connection of its own that is closed again.
bool ibusOnSessionBus()
{
    gchar *address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!address)
        return false;
    // The second flag makes GIO send the Hello that a message bus expects before any other call.
    const auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                            | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GDBusConnection *bus = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, nullptr);
    g_free(address);
    if (!bus)
        return false;
    bool owned = false;
    // Waits at most 500 ms. An error or timeout gives a null reply, which counts as IBus not
    // running. The call takes over the floating argument tuple, so only the reply is released
    // here.
    GVariant *reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", "org.freedesktop.IBus"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 500, nullptr,
        nullptr);
    if (reply) {
        gboolean has = FALSE;
        g_variant_get(reply, "(b)", &has);
        owned = has;
        g_variant_unref(reply);
    }
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return owned;
}

bool ibusContextInstalled()
{
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    return QFileInfo::exists(
        QDir(plugins).filePath(QStringLiteral("platforminputcontexts/libibusplatforminputcontextplugin.so")));
}

} // namespace

QByteArray moduleFor(const Facts &facts)
{
    // A variable set to an empty string counts as unset.
    if (!facts.chosenModule.isEmpty() || !facts.chosenModules.isEmpty())
        return {};
    if (!isGnome(facts.currentDesktop) || !facts.ibusRunning || !facts.ibusContextInstalled)
        return {};
    return QByteArrayLiteral("ibus");
}

Facts current()
{
    Facts facts;
    facts.chosenModule = qgetenv("QT_IM_MODULE");
    facts.chosenModules = qgetenv("QT_IM_MODULES");
    facts.currentDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    // Only where the rest would choose IBus is the bus asked.
    if (facts.chosenModule.isEmpty() && facts.chosenModules.isEmpty() && isGnome(facts.currentDesktop)) {
        facts.ibusContextInstalled = ibusContextInstalled();
        // False here can also mean the bus was not asked.
        facts.ibusRunning = facts.ibusContextInstalled && ibusOnSessionBus();
    }
    return facts;
}

void apply()
{
    const QByteArray module = moduleFor(current());
    if (!module.isEmpty())
        qputenv("QT_IM_MODULE", module);
}

} // namespace InputMethodChoice
