/*
 * Decides whether Varnelo may work with other applications, from a fixed flag for posting events
 * and a cached flag for the accessibility bus. The constructor fills the cache with one blocking
 * read and subscribes to changes; afterwards the property signal, background reads and a
 * successful request update it. isProcessTrusted() does not wait for the bus: it starts a
 * background read and answers from the cache, so the result of that read shows at a later call.
 */
#include "DesktopAccessibilityTrust.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString busService = QStringLiteral("org.a11y.Bus");
const QString busPath = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString enabledProperty = QStringLiteral("IsEnabled");

// Built in one place because the blocking read and the background read send the same call.
QDBusMessage getEnabled()
{
    QDBusMessage message = QDBusMessage::createMethodCall(busService, busPath, propertiesInterface, QStringLiteral("Get"));
    message << statusInterface << enabledProperty;
    return message;
}

bool enabledFrom(const QDBusMessage &reply)
{
    // An error, a timeout or an empty reply counts as disabled. The property comes wrapped in a
    // D-Bus variant, which has to be opened before the boolean can be read.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

} // namespace

DesktopAccessibilityTrust::DesktopAccessibilityTrust(bool canPostEvents, QObject *parent)
    : QObject(parent), m_canPostEvents(canPostEvents)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the flag stays false and no signal is subscribed to.
    if (!bus.isConnected())
        return;
    m_busEnabled = enabledFrom(bus.call(getEnabled(), QDBus::Block, busTimeoutMs));
    // The slot is matched by this text at run time, so a change to its parameter types must be
    // made here as well; the compiler does not notice a mismatch.
    bus.connect(busService, busPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                SLOT(onStatusChanged(QString, QVariantMap, QStringList)));
}

bool DesktopAccessibilityTrust::isProcessTrusted() const
{
    refreshInBackground();
    return m_canPostEvents && m_busEnabled;
}

void DesktopAccessibilityTrust::refreshInBackground() const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // One read at a time, so questions in quick succession do not pile up calls.
    if (m_refreshing || !bus.isConnected())
        return;
    m_refreshing = true;
    // The parent has to be non-const although this method is const. As a child, the watcher goes
    // away with this object and cannot call back into it afterwards.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(getEnabled(), busTimeoutMs),
                                                const_cast<DesktopAccessibilityTrust *>(this));
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        m_refreshing = false;
        // A failed read keeps the last known state, unlike the first read in the constructor,
        // where failure means disabled.
        if (!call->isError())
            m_busEnabled = enabledFrom(call->reply());
        call->deleteLater();
    });
}

void DesktopAccessibilityTrust::onStatusChanged(const QString &interface, const QVariantMap &changed,
                                                const QStringList &)
{
    // PropertiesChanged also reports other interfaces and properties at this path, which must not
    // touch the flag.
    if (interface == statusInterface && changed.contains(enabledProperty))
        m_busEnabled = changed.value(enabledProperty).toBool();
}

void DesktopAccessibilityTrust::requestTrust()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // With the bus already on nothing is sent and m_enabledByRequest is left alone, so no restart
    // of applications is asked for on that account.
    if (!bus.isConnected() || m_busEnabled)
        return;
    QDBusMessage message = QDBusMessage::createMethodCall(busService, busPath, propertiesInterface, QStringLiteral("Set"));
    // Set expects a variant as its third argument, so the boolean is wrapped; sent bare, the call
    // would have the wrong signature.
    message << statusInterface << enabledProperty << QVariant::fromValue(QDBusVariant(true));
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, busTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        // Both flags change only once the call has succeeded, so isProcessTrusted() can still say
        // no right after a request.
        if (!call->isError()) {
            m_busEnabled = true;
            m_enabledByRequest = true;
        }
        call->deleteLater();
    });
}

void DesktopAccessibilityTrust::openSettingsPane()
{
    // The accessibility settings of the common desktops, the first one found.
    const QList<QStringList> candidates = {
        {QStringLiteral("gnome-control-center"), QStringLiteral("universal-access")},
        {QStringLiteral("systemsettings"), QStringLiteral("kcm_access")},
        {QStringLiteral("xfce4-accessibility-settings")},
        {QStringLiteral("mate-at-properties")},
        {QStringLiteral("cinnamon-settings"), QStringLiteral("universal-access")},
    };
    for (const QStringList &command : candidates) {
        const QString program = QStandardPaths::findExecutable(command.first());
        // The first entry is the program, the rest its arguments. A program that is found but does
        // not start lets the search go on; when none starts, nothing happens.
        if (!program.isEmpty() && QProcess::startDetached(program, command.mid(1)))
            return;
    }
}

PermissionTexts DesktopAccessibilityTrust::permissionTexts() const
{
    // The texts are matched to their places by order alone and are all strings, so exchanging two
    // would compile and show them in the wrong place.
    return {
        QStringLiteral("Varnelo needs permission"),
        QStringLiteral("Turn on accessibility support"),
        QStringLiteral("Varnelo needs the desktop's accessibility support to read the text you select in other apps "
                       "and to paste your text into them when you press Use. Turn On Accessibility switches it on "
                       "and opens the desktop's accessibility settings, where the desktop has them. Then come back "
                       "and press Use again."),
        QStringLiteral("Already on and Varnelo still asks? Restart the apps that were open before it was turned on; "
                       "if it still asks, log out and back in."),
        QStringLiteral("Quit Varnelo"),
        QString(),
        QStringLiteral("Turn On Accessibility"),
    };
}
