#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// Varnelo's global shortcut in KDE's kglobalaccel, which runs inside KWin 6,
// spoken to over D-Bus (service org.kde.kglobalaccel, /kglobalaccel,
// org.kde.KGlobalAccel). `start` registers the component "varnelo" with one
// action, "tap-control", whose default key is the Control modifier alone
// (Qt's combined key 0x04000000), and listens to the component's
// globalShortcutPressed: each signal for that action is one `pressed`. KWin
// 6 sends it once per lone tap of either Control key, on its release.
//
// The shortcut shows in System Settings › Shortcuts under Varnelo, where the
// user may give it another key: kglobalaccel keeps what the user chose and
// `start` takes the keys it reports. A key another action holds is never
// taken from it: kglobalaccel leaves Varnelo's action without keys, and
// `holder` names the other action.
//
// `stop` (also run on destruction) unregisters the action, so that nothing
// of Varnelo's stays in the user's shortcuts; an action the user gave keys
// of their own is only set inactive, keeping their choice for the next start.
class KGlobalAccelShortcut : public QObject
{
    Q_OBJECT
public:
    static constexpr auto service = "org.kde.kglobalaccel";
    static constexpr auto component = "varnelo";
    static constexpr auto action = "tap-control";
    // Qt::ControlModifier with no key: the Control modifier alone.
    static constexpr int controlAlone = 0x04000000;
    static constexpr int timeoutMs = 2000;

    enum class State { stopped, bound, taken, unreachable };
    Q_ENUM(State)

    explicit KGlobalAccelShortcut(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~KGlobalAccelShortcut() override;

    // The action id kglobalaccel knows the action by: component, action,
    // and their names as System Settings shows them.
    static QStringList actionId();

    State start();
    void stop();
    State state() const { return m_state; }

    // The keys the action has (Qt combined keys, one per shortcut); empty
    // unless bound.
    QList<int> keys() const { return m_keys; }
    bool hasDefaultKeys() const { return m_keys == QList<int>{controlAlone}; }
    // The action that holds Control alone when `taken` ("KWin: Overview"),
    // as kglobalaccel names it; empty when it named none.
    QString holder() const { return m_holder; }

    // The keys kglobalaccel has for Varnelo's action now, without
    // registering anything (for `varnelo diagnose`); nothing when it does not
    // answer or knows no such action.
    static std::optional<QList<int>> registeredKeys(const QDBusConnection &bus);
    // Whether kglobalaccel answers on the bus.
    static bool isReachable(const QDBusConnection &bus);

signals:
    void pressed();

private Q_SLOTS:
    void onPressed(const QString &componentUnique, const QString &actionUnique, qlonglong timestamp);

private:
    QDBusConnection m_bus;
    State m_state = State::stopped;
    QList<int> m_keys;
    QString m_holder;
    QString m_componentPath;
};
