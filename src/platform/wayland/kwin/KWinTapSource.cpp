/*
 * Turns lone Control taps seen by KWin into input events for the installed monitors. The first
 * monitor that asks for key events calls start, which lets the chooser pick a mechanism: a
 * kglobalaccel shortcut, or an entry in kwinrc that goes with an object and a service name on the
 * session bus. Either way a tap ends in reportTap, and deliver passes it to the global or the
 * local monitors. stop takes back what start set up, guided by m_state, m_original and m_written.
 * describeRunning answers for a process that watches no keys, by looking without changing
 * anything.
 */
#include "KWinTapSource.h"

#include "KGlobalAccelShortcut.h"
#include "KWinConfigText.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// An absent or unopenable file gives nullopt, an empty file an empty array. `stop` relies on the
// difference: with no original text it removes the file, with an empty one it keeps it.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString defaultConfigPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("kwinrc"));
}

KWinTapMechanism::Kind chooseFromKWin(const QDBusConnection &bus)
{
    return KWinTapMechanism::choose(KWinTapMechanism::discover(bus));
}

QString keysText(const QList<int> &keys)
{
    QStringList names;
    // Control alone is named by hand, other keys by QKeySequence. An empty list gives an empty
    // string.
    for (int key : keys)
        names << (key == KGlobalAccelShortcut::controlAlone ? QStringLiteral("Control alone")
                                                            : QKeySequence(key).toString(QKeySequence::NativeText));
    return names.join(QLatin1String(", "));
}

} // namespace

// Touches neither the bus nor the file; that waits for start. An empty path means the user's own
// kwinrc, an empty chooser means asking the running KWin.
KWinTapSource::KWinTapSource(std::function<bool()> ownWindowFocused, QString configPath, QDBusConnection bus,
                             Chooser chooser, QObject *parent)
    : QObject(parent), m_ownWindowFocused(std::move(ownWindowFocused)), m_path(std::move(configPath)),
      m_bus(std::move(bus)), m_chooser(chooser ? std::move(chooser) : Chooser(chooseFromKWin))
{
    if (m_path.isEmpty())
        m_path = defaultConfigPath();
}

KWinTapSource::~KWinTapSource()
{
    // Keeps the entry in kwinrc from outliving the object that answers for it.
    stop();
}

void KWinTapSource::start()
{
    // Every monitor for key events calls start, so it has to be harmless when repeated. The states
    // stopped and failed pass, which means that after a failure the next such monitor tries again.
    if (m_state == State::bound || m_state == State::userBindsControl)
        return;
    m_mechanism = m_chooser(m_bus);
    if (*m_mechanism == KWinTapMechanism::Kind::globalShortcut)
        startShortcut();
    else
        startEntry();
}

void KWinTapSource::startShortcut()
{
    m_shortcut = std::make_unique<KGlobalAccelShortcut>(m_bus);
    // Connected before start, so that no press is lost once the shortcut is registered.
    connect(m_shortcut.get(), &KGlobalAccelShortcut::pressed, this, &KWinTapSource::reportTap);
    switch (m_shortcut->start()) {
    case KGlobalAccelShortcut::State::bound:
        m_state = State::bound;
        return;
    case KGlobalAccelShortcut::State::taken:
        // The holder's name goes into m_userEntry, which status() shows; the kwinrc way uses the
        // same field for the foreign entry's value.
        m_userEntry = m_shortcut->holder();
        m_state = State::userBindsControl;
        return;
    case KGlobalAccelShortcut::State::stopped:
    case KGlobalAccelShortcut::State::unreachable:
        // Without the object, a later stop finds nothing to take back and just resets the state.
        m_shortcut.reset();
        m_state = State::failed;
        return;
    }
}

void KWinTapSource::startEntry()
{
    const QString groupName = QString::fromLatin1(group);
    const QString keyName = QString::fromLatin1(key);
    const QString ours = QString::fromLatin1(value);
    const std::optional<QByteArray> before = readFile(m_path);
    const auto existing = before ? KWinConfigText::entry(*before, groupName, keyName) : std::nullopt;
    // Somebody else's entry wins. This is checked before anything is registered or written, so
    // leaving here needs no undoing.
    if (existing && *existing != ours) {
        m_userEntry = *existing;
        m_state = State::userBindsControl;
        return;
    }
    // The object comes before the name, and both before the file: by the time KWin reads the
    // entry, there is something on the bus to answer it. If either is refused, the object is
    // withdrawn and kwinrc stays untouched.
    if (!m_bus.registerObject(QStringLiteral("/Taps"), this, QDBusConnection::ExportScriptableSlots)
        || !m_bus.registerService(QString::fromLatin1(service))) {
        qWarning().noquote() << QStringLiteral("Control taps: the session bus refused %1 (%2).")
                                    .arg(QString::fromLatin1(service), m_bus.lastError().message());
        m_bus.unregisterObject(QStringLiteral("/Taps"));
        m_state = State::failed;
        return;
    }
    if (existing) {
        // Left by a copy of Varnelo that ended without quitting: what the
        // file held before it is lost; the entry goes on `stop`.
        m_original = KWinConfigText::withoutEntry(*before, groupName, keyName, ours, true);
        // The file already has the entry, so nothing is written now. Recording its present text as
        // m_written lets `stop` recognise an unchanged file and replace it with the text without
        // the entry.
        m_written = *before;
        m_addedGroup = true;
    } else {
        // Remembers whether the group's header is Varnelo's doing, because `stop` may remove an
        // emptied group only then. A file that already had the header keeps it.
        m_addedGroup = !before || !before->contains(QByteArray("[") + group + "]");
        // Stays absent when there was no file, which later tells `stop` to delete the file instead
        // of emptying it.
        m_original = before;
        // withEntry requires that the key is not in the group yet; the branch on `existing`
        // guarantees that.
        m_written = KWinConfigText::withEntry(before.value_or(QByteArray()), groupName, keyName, ours);
        if (!writeConfig(m_written)) {
            qWarning().noquote() << QStringLiteral("Control taps: %1 could not be written.").arg(m_path);
            m_bus.unregisterService(QString::fromLatin1(service));
            m_bus.unregisterObject(QStringLiteral("/Taps"));
            m_state = State::failed;
            return;
        }
    }
    // Has to follow the write, since KWin takes up the entry when it reads the file again.
    reconfigureKWin();
    m_state = State::bound;
}

void KWinTapSource::stop()
{
    // The shortcut way never wrote kwinrc or claimed the service name, so dropping the object is
    // all there is to do.
    if (m_shortcut) {
        m_shortcut.reset(); // unregisters the shortcut
        m_state = State::stopped;
        return;
    }
    // In every state but bound, start either did not run or has undone its own steps, so the file
    // and the bus are left alone.
    if (m_state != State::bound) {
        m_state = State::stopped;
        return;
    }
    const std::optional<QByteArray> now = readFile(m_path);
    // If nobody changed the file since start, the old text goes back byte for byte. Otherwise the
    // edits made meanwhile must survive, so only Varnelo's line is cut from the present text, and
    // a line whose value was changed stays. A file that has disappeared is not created again.
    if (now && *now == m_written) {
        writeConfig(m_original);
    } else if (now) {
        const QByteArray without = KWinConfigText::withoutEntry(*now, QString::fromLatin1(group),
                                                                QString::fromLatin1(key), QString::fromLatin1(value),
                                                                m_addedGroup);
        // With no file before start and nothing left after the cut, the file itself goes. If there
        // was a file before, even an empty one, the remaining text is written.
        writeConfig(without.isEmpty() && !m_original ? std::nullopt : std::optional<QByteArray>(without));
    }
    // Comes before the method leaves the bus, so that KWin drops the entry while its target still
    // exists.
    reconfigureKWin();
    m_bus.unregisterService(QString::fromLatin1(service));
    m_bus.unregisterObject(QStringLiteral("/Taps"));
    m_state = State::stopped;
}

bool KWinTapSource::writeConfig(const std::optional<QByteArray> &text)
{
    // Absent text means "no file": one that is already missing counts as success.
    if (!text)
        return !QFile::exists(m_path) || QFile::remove(m_path);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed or short
    // write leaves the old kwinrc whole.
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
    // Before the first start m_mechanism is empty and compares unequal, so the lower switch
    // answers; its text for stopped is the same as here.
    if (m_mechanism == KWinTapMechanism::Kind::globalShortcut) {
        switch (m_state) {
        case State::stopped:
            return QStringLiteral("The Control key is not watched.");
        case State::bound:
            return QStringLiteral("KWin reports each lone tap of Control to Varnelo through its global shortcut "
                                  "\"%1\" (%2) in kglobalaccel, listed in System Settings › Shortcuts › Varnelo "
                                  "while Varnelo runs.")
                .arg(KGlobalAccelShortcut::actionId().at(3), keysText(m_shortcut ? m_shortcut->keys() : QList<int>()));
        case State::userBindsControl:
            return QStringLiteral("Another global shortcut (%1) already has Control alone, so Varnelo leaves it and "
                                  "sees no Control taps. Give Varnelo's shortcut another key in System Settings › "
                                  "Shortcuts › Varnelo, or use `varnelo toggle` from a shortcut.")
                .arg(m_userEntry.isEmpty() ? QStringLiteral("in System Settings › Shortcuts") : m_userEntry);
        case State::failed:
            return QStringLiteral("KWin 6 reports lone Control taps only through kglobalaccel, and kglobalaccel did "
                                  "not take Varnelo's shortcut on the session bus; Control taps are not seen. Use "
                                  "`varnelo toggle` from a shortcut.");
        }
        return {};
    }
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

void KWinTapSource::tap()
{
    // Joins the path that the shortcut's pressed signal takes, so monitors cannot tell which
    // mechanism saw the tap.
    reportTap();
}

void KWinTapSource::reportTap()
{
    // KWin reports a finished tap, not its two halves, so press and release are made up here and
    // sent together: the flag set, then no flags. Control travels under the name leftCommand, and
    // a double tap arrives as four events.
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
    if (!context || !handler)
        return std::nullopt;
    const Token token = m_nextToken++;
    // Installed before start runs, so the monitor is in place when the first tap comes. It keeps
    // its token even if start fails; state() and status() tell about that.
    m_monitors.append({token, global, mask, context, std::move(handler)});
    // Only a program that watches the keys (the tray application) touches
    // kwinrc, never a command that just looks around.
    if (mask & (EventMask::keyDown | EventMask::flagsChanged))
        start();
    return token;
}

void KWinTapSource::removeMonitor(Token token)
{
    // An unknown token changes nothing. Removing the last monitor does not stop the source: the
    // entry or shortcut stays until stop or destruction.
    m_monitors.removeIf([token](const Monitor &monitor) { return monitor.token == token; });
}

void KWinTapSource::deliver(const QList<InputEvent> &events)
{
    // Asked once for the whole tap, so that press and release reach the same kind of monitor even
    // when a handler moves the focus in between. Without the callback, the tap counts as meant for
    // another application.
    const bool toOwnWindow = m_ownWindowFocused && m_ownWindowFocused();
    for (const InputEvent &event : events) {
        const quint64 bit = EventMask::of(event.type);
        // Iterates over a copy, because a handler may add or remove monitors. One added during the
        // press misses that event but gets the release, for which a new copy is taken.
        const QList<Monitor> monitors = m_monitors;
        for (const Monitor &monitor : monitors) {
            // With a window of Varnelo focused the local monitors get the event, otherwise the
            // global ones; the equality skips the other kind.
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

std::pair<bool, QString> KWinTapSource::describeRunning(const QDBusConnection &bus, const QString &configPath)
{
    // Asks the running KWin directly, as there is no object here whose chooser could be used. The
    // first value of the result says whether taps can work, so it is also true when the shortcut
    // or entry is merely not there at the moment.
    if (chooseFromKWin(bus) == KWinTapMechanism::Kind::globalShortcut) {
        const auto keys = KGlobalAccelShortcut::registeredKeys(bus);
        // No value means kglobalaccel did not answer; an empty list means it answered and has no
        // key for Varnelo's shortcut.
        if (!keys)
            return {false, QStringLiteral("KWin 6 reports lone Control taps only through kglobalaccel, which does not "
                                          "answer on the session bus. Use `varnelo toggle` from a shortcut.")};
        if (keys->isEmpty())
            return {true, QStringLiteral("KWin 6 reports each lone tap of Control through a global shortcut on "
                                         "Control alone that Varnelo registers in kglobalaccel while it runs (System "
                                         "Settings › Shortcuts › Varnelo); it is not registered now.")};
        return {true, QStringLiteral("KWin 6 reports each lone tap of Control through Varnelo's global shortcut "
                                     "\"%1\" (%2) in kglobalaccel, listed in System Settings › Shortcuts › Varnelo.")
                          .arg(KGlobalAccelShortcut::actionId().at(3), keysText(*keys))};
    }
    const QString path = configPath.isEmpty() ? defaultConfigPath() : configPath;
    const std::optional<QByteArray> text = readFile(path);
    const auto existing = text ? KWinConfigText::entry(*text, QString::fromLatin1(group), QString::fromLatin1(key))
                               : std::nullopt;
    // A missing file and a file without the entry are the same case: Control is free for Varnelo
    // to take.
    if (!existing)
        return {true, QStringLiteral("KWin 5 reports each lone press of Control through an entry Varnelo adds to "
                                     "[ModifierOnlyShortcuts] in %1 while it runs; it is not there now.")
                          .arg(path)};
    if (*existing == QLatin1String(value))
        return {true, QStringLiteral("KWin 5 reports each lone press of Control through Varnelo's entry in "
                                     "[ModifierOnlyShortcuts] in %1.")
                          .arg(path)};
    return {false, QStringLiteral("Your KWin configuration (%1) already gives a lone Control press to \"%2\" in "
                                  "[ModifierOnlyShortcuts], so Varnelo leaves it and sees no Control taps. Remove "
                                  "that entry, or use `varnelo toggle` or `varnelo tap` from a shortcut.")
                       .arg(path, *existing)};
}
