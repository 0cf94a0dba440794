/*
 * Registers a D-Bus object, adds one entry to kwinrc and turns each incoming `tap` into two
 * flags-changed events for the installed monitors. Adding a monitor whose mask covers key-down or
 * flags-changed events runs `start`, which claims the bus name before it touches the file. `stop`
 * undoes this with `m_original`, `m_written` and `m_addedGroup`, which `start` fills on its way to
 * the bound state. Events reach handlers through `deliver`, which picks local or global monitors
 * by keyboard focus.
 */
#include "KWinTapSource.h"

#include "KWinConfigText.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// A file that is missing or cannot be opened gives nullopt, an empty file gives an empty array.
// `writeConfig` takes the same distinction: nullopt removes the file, an empty array writes an
// empty one.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

KWinTapSource::KWinTapSource(std::function<bool()> ownWindowFocused, QString configPath, QDBusConnection bus,
                             QObject *parent)
    : QObject(parent), m_ownWindowFocused(std::move(ownWindowFocused)), m_path(std::move(configPath)),
      m_bus(std::move(bus))
{
    if (m_path.isEmpty())
        m_path = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                     .filePath(QStringLiteral("kwinrc"));
}

KWinTapSource::~KWinTapSource()
{
    stop();
}

void KWinTapSource::start()
{
    // Each monitor with a key mask comes through here, so repeated calls are normal. Without this
    // return a second call would find Varnelo's own entry, take it for a leftover and replace the
    // exact `m_original` with a reconstructed one. The failed state passes, so the next such
    // monitor tries again.
    if (m_state == State::bound || m_state == State::userBindsControl)
        return;
    const QString groupName = QString::fromLatin1(group);
    const QString keyName = QString::fromLatin1(key);
    const QString ours = QString::fromLatin1(value);
    const std::optional<QByteArray> before = readFile(m_path);
    const auto existing = before ? KWinConfigText::entry(*before, groupName, keyName) : std::nullopt;
    if (existing && *existing != ours) {
        m_userEntry = *existing;
        m_state = State::userBindsControl;
        return;
    }
    // The bus comes before the file: KWin must find the method when it acts on the entry, and a
    // refusal here leaves kwinrc untouched. Registration also fails while another process owns the
    // name, so the entry of a running copy is not mistaken for a leftover.
    if (!m_bus.registerObject(QStringLiteral("/Taps"), this, QDBusConnection::ExportScriptableSlots)
        || !m_bus.registerService(QString::fromLatin1(service))) {
        qWarning().noquote() << QStringLiteral("Control taps: the session bus refused %1 (%2).")
                                    .arg(QString::fromLatin1(service), m_bus.lastError().message());
        // The object may be registered although the name was refused; left in place, it would
        // block the path for a later `start`.
        m_bus.unregisterObject(QStringLiteral("/Taps"));
        m_state = State::failed;
        return;
    }
    if (existing) {
        // Left by a copy of Varnelo that ended without quitting: what the
        // file held before it is lost; the entry goes on `stop`.
        m_original = KWinConfigText::withoutEntry(*before, groupName, keyName, ours, true);
        // The entry is already in the file, so nothing is written; `m_written` takes the text as
        // found so that `stop` can recognise an unchanged file.
        m_written = *before;
        m_addedGroup = true;
    } else {
        // `stop` hands this to `withoutEntry`. A file holding just "[Windows]" gives true, one
        // that already has "[ModifierOnlyShortcuts]" gives false.
        m_addedGroup = !before || !before->contains(QByteArray("[") + group + "]");
        m_original = before;
        m_written = KWinConfigText::withEntry(before.value_or(QByteArray()), groupName, keyName, ours);
        if (!writeConfig(m_written)) {
            qWarning().noquote() << QStringLiteral("Control taps: %1 could not be written.").arg(m_path);
            m_bus.unregisterService(QString::fromLatin1(service));
            m_bus.unregisterObject(QStringLiteral("/Taps"));
            m_state = State::failed;
            return;
        }
    }
    reconfigureKWin();
    m_state = State::bound;
}

void KWinTapSource::stop()
{
    // Outside the bound state neither the bus nor the file holds anything of this object's.
    // Leaving `userBindsControl` this way lets the next `start` read the file afresh.
    if (m_state != State::bound) {
        m_state = State::stopped;
        return;
    }
    const std::optional<QByteArray> now = readFile(m_path);
    // An unchanged file gets its earlier bytes back, or is removed if there was none. A file that
    // has vanished meanwhile matches neither branch and is not created again.
    if (now && *now == m_written) {
        writeConfig(m_original);
    } else if (now) {
        const QByteArray without = KWinConfigText::withoutEntry(*now, QString::fromLatin1(group),
                                                                QString::fromLatin1(key), QString::fromLatin1(value),
                                                                m_addedGroup);
        // Removal needs both conditions: nothing remains and no file existed before. A kwinrc that
        // was there but empty has an empty, present `m_original` and stays as an empty file.
        writeConfig(without.isEmpty() && !m_original ? std::nullopt : std::optional<QByteArray>(without));
    }
    // KWin is told to reread the file while the name is still owned, so the entry goes before the
    // method it points to.
    reconfigureKWin();
    m_bus.unregisterService(QString::fromLatin1(service));
    m_bus.unregisterObject(QStringLiteral("/Taps"));
    m_state = State::stopped;
}

bool KWinTapSource::writeConfig(const std::optional<QByteArray> &text)
{
    // Asking for no file succeeds when there is none already.
    if (!text)
        return !QFile::exists(m_path) || QFile::remove(m_path);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target on `commit`, so an open error
    // or a short write leaves the old kwinrc whole.
    QSaveFile file(m_path);
    return file.open(QIODevice::WriteOnly) && file.write(*text) == text->size() && file.commit();
}

void KWinTapSource::reconfigureKWin()
{
    // KWin reads [ModifierOnlyShortcuts] again when it reconfigures.
    m_bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/KWin"),
                                              QStringLiteral("org.kde.KWin"), QStringLiteral("reconfigure")),
               QDBus::Block, 2000);
}

QString KWinTapSource::status() const
{
    switch (m_state) {
    case State::stopped:
        return QStringLiteral("The Control key is not watched.");
    case State::bound:
        return QStringLiteral("KWin reports each lone press of Control to Varnelo through an entry Varnelo added to "
                              "[ModifierOnlyShortcuts] in %1 and takes away when it quits.")
            .arg(m_path);
    case State::userBindsControl:
        return QStringLiteral("Your KWin configuration (%1) already gives a lone Control press to \"%2\" in "
                              "[ModifierOnlyShortcuts], so Varnelo leaves it and sees no Control taps. Remove that "
                              "entry, or use `varnelo toggle` or `varnelo tap` from a shortcut.")
            .arg(m_path, m_userEntry);
    case State::failed:
        return QStringLiteral("Varnelo could not offer KWin its tap method on the session bus or write %1; Control "
                              "taps are not seen.")
            .arg(m_path);
    }
    return {};
}

// Q_SCRIPTABLE is what puts this slot on the bus, since `start` exports scriptable slots alone.
void KWinTapSource::tap()
{
    reportTap();
}

void KWinTapSource::reportTap()
{
    deliver({InputEvent::flagsChanged(KeyCode::leftCommand, ModifierFlag::command),
             InputEvent::flagsChanged(KeyCode::leftCommand, 0)});
}

std::optional<EventMonitor::Token> KWinTapSource::addGlobalMonitor(quint64 mask, QObject *context, Handler handler)
{
    return add(true, mask, context, std::move(handler));
}

std::optional<EventMonitor::Token> KWinTapSource::addLocalMonitor(quint64 mask, QObject *context, Handler handler)
{
    return add(false, mask, context, std::move(handler));
}

std::optional<EventMonitor::Token> KWinTapSource::add(bool global, quint64 mask, QObject *context, Handler handler)
{
    // A null context is refused because `deliver` reads a null pointer there as a destroyed owner
    // and would skip the monitor for good.
    if (!context || !handler)
        return std::nullopt;
    // Tokens count up from 1 and are not reused, so an old token cannot remove a newer monitor.
    // The caller gets its token even when `start` fails; `status` tells the outcome.
    const Token token = m_nextToken++;
    m_monitors.append({token, global, mask, context, std::move(handler)});
    // Only a program that watches the keys (the tray application) touches
    // kwinrc, never a command that just looks around.
    if (mask & (EventMask::keyDown | EventMask::flagsChanged))
        start();
    return token;
}

void KWinTapSource::removeMonitor(Token token)
{
    // Removing the last monitor does not call `stop`: the kwinrc entry stays until `stop` or
    // destruction.
    m_monitors.removeIf([token](const Monitor &monitor) { return monitor.token == token; });
}

void KWinTapSource::deliver(const QList<InputEvent> &events)
{
    // Focus is asked once for the whole list, so a press and its release go to the same side even
    // if a handler moves the focus.
    const bool toOwnWindow = m_ownWindowFocused && m_ownWindowFocused();
    for (const InputEvent &event : events) {
        const quint64 bit = EventMask::of(event.type);
        // The loop runs over a copy because handlers may change `m_monitors`. The copy is taken
        // per event, so a monitor added during the press can still get the release.
        const QList<Monitor> monitors = m_monitors;
        for (const Monitor &monitor : monitors) {
            // With an own window focused `toOwnWindow` is true and global monitors are skipped;
            // otherwise it is false and local ones are.
            if (monitor.global == toOwnWindow || !(monitor.mask & bit) || !monitor.context)
                continue;
            // A handler may remove monitors; skip those removed meanwhile.
            const bool stillInstalled = std::any_of(m_monitors.cbegin(), m_monitors.cend(),
                                                    [&](const Monitor &m) { return m.token == monitor.token; });
            if (stillInstalled)
                monitor.handler(event);
        }
    }
}
