/*
 * Answers each Platform accessor with a reference into one heap-allocated Parts object that lives
 * as long as the platform. Most parts are inert implementations that report absence, refusal or an
 * empty list, so callers take their ordinary failure paths and need no check for a missing
 * desktop. The pasteboard, clock and system information need no desktop and are real
 * implementations.
 */
#include "HeadlessPlatform.h"

#include "Accessibility.h"
#include "EventMonitor.h"
#include "HostSystemInfo.h"
#include "KeySender.h"
#include "LoginItem.h"
#include "MemoryPasteboard.h"
#include "Screens.h"
#include "SystemClock.h"
#include "Trust.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

// Both add methods drop the handler and return no token, which the interface defines as a refusal,
// so removeMonitor has nothing to undo.
class NoEvents : public EventMonitor
{
public:
    std::optional<Token> addGlobalMonitor(quint64, QObject *, Handler) override { return std::nullopt; }
    std::optional<Token> addLocalMonitor(quint64, QObject *, Handler) override { return std::nullopt; }
    void removeMonitor(Token) override {}
};

class EmptyWorkspace : public Workspace
{
public:
    std::optional<RunningApp> frontmostApplication() const override { return std::nullopt; }
    QList<RunningApp> runningApplications(const QString &) const override { return {}; }
    void activate(const RunningApp &) override {}
    bool openURL(const QUrl &) override { return false; }
    std::optional<QString> ownIdentifier() const override
    {
        // An empty name is turned into "absent", so callers never get an empty string as an
        // identifier.
        const QString name = QCoreApplication::applicationName();
        if (name.isEmpty())
            return std::nullopt;
        return name;
    }
};

// An element whose every read fails.
class UnreadableElement : public AXElement
{
public:
    std::optional<AXValue> attribute(const QString &) const override { return std::nullopt; }
    std::optional<AXValue> parameterizedAttribute(const QString &, const AXValue &) const override
    {
        return std::nullopt;
    }
    std::optional<bool> isAttributeSettable(const QString &) const override { return std::nullopt; }
};

class NoAccessibility : public Accessibility
{
public:
    AXElementPtr systemWide() override { return m_systemWide; }
    AXElementPtr elementAtPosition(float, float) override { return nullptr; }
    bool hasTextMarkers() const override { return false; }

private:
    // One shared element serves every systemWide() call: callers get a non-null pointer whose
    // reads fail, whereas elementAtPosition() returns null.
    AXElementPtr m_systemWide = std::make_shared<UnreadableElement>();
};

// whenDelivered() is inherited, so its callback still runs from the event loop although no key was
// posted.
class NoKeys : public KeySender
{
public:
    void postChord(quint16, quint64) override {}
};

class NoTrust : public Trust
{
public:
    bool isProcessTrusted() const override { return false; }
    bool canPostEvents() const override { return false; }
    void requestTrust() override {}
    void requestPostEventAccess() override {}
    void resetTrust(const QString &) override {}
    void openSettingsPane() override {}
};

class NoScreens : public Screens
{
public:
    QList<ScreenFrame> screens() const override { return {}; }
    // This is the point (0, 0), which is also a valid position; only the empty screens() list
    // shows that there is no display.
    QPointF mouseLocation() const override { return {}; }
};

class NoLoginItem : public LoginItem
{
public:
    Status status() const override { return Status::unsupported; }
    std::optional<QString> registerItem() override
    {
        return QStringLiteral("Launching at login is not available without a desktop session.");
    }
    // Reports success, because registerItem() always fails and so leaves nothing to remove.
    std::optional<QString> unregisterItem() override { return std::nullopt; }
};

} // namespace

struct HeadlessPlatform::Parts
{
    NoEvents events;
    EmptyWorkspace workspace;
    NoAccessibility accessibility;
    MemoryPasteboard pasteboard;
    NoKeys keys;
    NoTrust trust;
    NoScreens screens;
    SystemClock clock;
    HostSystemInfo systemInfo;
    NoLoginItem loginItem;
};

// An empty reason is replaced because an empty unavailableReason() tells callers that the desktop
// features work.
HeadlessPlatform::HeadlessPlatform(QString unavailableReason)
    : m_parts(std::make_unique<Parts>())
    , m_unavailableReason(unavailableReason.isEmpty()
                              ? QStringLiteral("There is no desktop session. The hotkey, reading the selection and "
                                               "pasting are off.")
                              : std::move(unavailableReason))
{
}

QString HeadlessPlatform::sessionKind() const
{
    // Either variable is enough: a session type of "x11" with a non-empty WAYLAND_DISPLAY gives
    // "wayland", while "x11" without it gives "none", never "x11".
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
                         || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return wayland ? QStringLiteral("wayland") : QStringLiteral("none");
}

QString HeadlessPlatform::unavailableReason() const
{
    return m_unavailableReason;
}
// Defaulted here, after Parts is defined, because unique_ptr needs the complete type to delete it;
// the header only declares it.
HeadlessPlatform::~HeadlessPlatform() = default;

EventMonitor &HeadlessPlatform::events() { return m_parts->events; }
Workspace &HeadlessPlatform::workspace() { return m_parts->workspace; }
Accessibility &HeadlessPlatform::accessibility() { return m_parts->accessibility; }
Pasteboard &HeadlessPlatform::pasteboard() { return m_parts->pasteboard; }
KeySender &HeadlessPlatform::keys() { return m_parts->keys; }
Trust &HeadlessPlatform::trust() { return m_parts->trust; }
Screens &HeadlessPlatform::screens() { return m_parts->screens; }
Clock &HeadlessPlatform::clock() { return m_parts->clock; }
SystemInfo &HeadlessPlatform::systemInfo() { return m_parts->systemInfo; }
LoginItem &HeadlessPlatform::loginItem() { return m_parts->loginItem; }
