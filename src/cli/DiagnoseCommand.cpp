/*
 * Gathers what the program can see of the desktop and prints it as text or JSON, or else watches
 * for double taps. start checks the arguments, creates the platform and then the grabber that
 * depends on it, and either arms a timer that runs report or installs the hotkey monitor. The wait
 * in the event loop lets mouse gestures reach the grabber before report asks whether a copy would
 * be tried. An unusable platform emits finished from inside start, so the signal has to be
 * connected before start is called.
 */
#include "DiagnoseCommand.h"

#include "Arguments.h"
#include "Console.h"
#include "EventMonitor.h"
#include "FocusContext.h"
#include "HotkeyMonitor.h"
#include "InputEvent.h"
#include "Platform.h"
#include "Secrets.h"
#include "SelectionGrabber.h"
#include "SessionReport.h"
#include "Workspace.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <csignal>

namespace {

// Null means there was no value at all; a value that is present but empty comes out as an empty
// string.
QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue appJson(const std::optional<RunningApp> &app)
{
    if (!app)
        return QJsonValue(QJsonValue::Null);
    return QJsonObject{{QStringLiteral("pid"), app->processId},
                       {QStringLiteral("identifier"), optionalText(app->identifier)},
                       {QStringLiteral("name"), optionalText(app->localizedName)}};
}

QJsonValue rectJson(const std::optional<QRectF> &rect)
{
    if (!rect)
        return QJsonValue(QJsonValue::Null);
    return QJsonObject{{QStringLiteral("x"), rect->x()},
                       {QStringLiteral("y"), rect->y()},
                       {QStringLiteral("width"), rect->width()},
                       {QStringLiteral("height"), rect->height()}};
}

// Each arg call fills the lowest marker left, so the order of the calls matters: a 2 by 18
// rectangle at (10, 20) reads "x 10, y 20, 2 × 18".
QString rectText(const std::optional<QRectF> &rect)
{
    if (!rect)
        return QStringLiteral("none");
    return QStringLiteral("x %1, y %2, %3 × %4 (from the bottom-left corner of the main screen)")
        .arg(rect->x())
        .arg(rect->y())
        .arg(rect->width())
        .arg(rect->height());
}

// Where the keys and the sign-in live, or why the keyring can't be used.
QString secretsText()
{
    const Secrets &secrets = Secrets::shared();
    if (const auto &problem = secrets.problem())
        return problem->description();
    return QStringLiteral("kept ") + secrets.whereKept();
}

} // namespace

DiagnoseCommand::DiagnoseCommand(QObject *parent)
    : QObject(parent)
{
}

// Defined here because the header only forward-declares the types its pointers own. Members go in
// reverse order of declaration, so the platform is destroyed last; HotkeyMonitor's destructor
// still needs it to remove its monitors. Keep m_platform declared before the other two.
DiagnoseCommand::~DiagnoseCommand() = default;

bool DiagnoseCommand::handles(const QString &command)
{
    return command == QStringLiteral("diagnose");
}

void DiagnoseCommand::start(const QStringList &rawArgs)
{
    // The first set lists plain flags, the second the options that carry a value. The argument
    // checks run before the platform is created, so a usage mistake throws with no monitor
    // installed.
    const Arguments args = Arguments::parse(rawArgs, {{QStringLiteral("json"), QStringLiteral("hotkey")},
                                                      {QStringLiteral("after")}});
    args.expectAtMost(0, QStringLiteral("diagnose"));
    double after = 0;
    if (args.has(QStringLiteral("after"))) {
        bool ok = false;
        after = args.value(QStringLiteral("after")).toDouble(&ok);
        if (!ok || after < 0 || after > 3600)
            throw UsageError(QStringLiteral("--after takes a number of seconds from 0 to 3600."));
    }

    m_platform = Platform::create();
    if (!m_platform->unavailableReason().isEmpty()) {
        Console::errLine(m_platform->unavailableReason());
        emit finished(1);
        return;
    }
    m_grabber = std::make_unique<SelectionGrabber>(*m_platform);
    // Selections made with the mouse while we wait count for the copy
    // fallback, as they do for the panel.
    m_platform->events().addGlobalMonitor(EventMask::leftMouseUp | EventMask::leftMouseDragged, this,
                                          [this](const InputEvent &event) { m_grabber->noteSelectionGesture(event); });

    // --hotkey is looked at first, so --json and the wait from --after have no effect beside it.
    if (args.flag(QStringLiteral("hotkey"))) {
        watchHotkey();
        return;
    }
    const bool asJson = args.flag(QStringLiteral("json"));
    if (after > 0 && !asJson)
        Console::errLine(QStringLiteral("Looking in %1 s: switch to the application now.").arg(after));
    // Seconds become whole milliseconds: 2.5 gives 2500, and the limit of 3600 gives 3600000,
    // which fits an int. A wait of 0 still passes through the event loop, so report runs after
    // start has returned.
    QTimer::singleShot(qRound(after * 1000), this, [this, asJson] { report(asJson); });
}

void DiagnoseCommand::report(bool asJson)
{
    const SessionReport session = SessionReport::describe(*m_platform);
    const FocusContext focus = m_grabber->capture();
    // shouldTryCopy is asked only when no selected text was captured; the answer is just reported,
    // and no copy is started here.
    const bool copyFallback = !focus.selectedText && m_grabber->shouldTryCopy(focus.app);

    if (asJson) {
        QJsonArray capabilities;
        for (const Capability &capability : session.capabilities)
            capabilities << QJsonObject{{QStringLiteral("name"), capability.name},
                                        {QStringLiteral("available"), capability.available},
                                        {QStringLiteral("detail"), capability.detail}};
        // selectionEditable is null without a selection, because its default of false would
        // otherwise read as a finding about one.
        const QJsonObject json{
            {QStringLiteral("session"), session.sessionKind},
            {QStringLiteral("compositor"), session.compositor.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                        : QJsonValue(session.compositor)},
            {QStringLiteral("capabilities"), capabilities},
            {QStringLiteral("permitted"), session.permitted},
            {QStringLiteral("app"), appJson(focus.app)},
            {QStringLiteral("caretRect"), rectJson(focus.caretRect)},
            {QStringLiteral("selectedText"), optionalText(focus.selectedText)},
            {QStringLiteral("selectionEditable"), focus.selectedText ? QJsonValue(focus.selectionEditable)
                                                                     : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("copyFallback"), copyFallback},
            {QStringLiteral("secrets"), secretsText()},
        };
        Console::out(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)));
    } else {
        Console::outLine(session.toText());
        if (focus.app) {
            Console::outLine(QStringLiteral("application: %1, %2, pid %3")
                                 .arg(focus.app->localizedName.value_or(QStringLiteral("(no name)")),
                                      focus.app->identifier.value_or(QStringLiteral("(no identifier)")))
                                 .arg(focus.app->processId));
        }
        Console::outLine(QStringLiteral("caret: ") + rectText(focus.caretRect));
        Console::outLine(QStringLiteral("selected text: ")
                         + (focus.selectedText ? QStringLiteral("\"%1\"").arg(*focus.selectedText)
                                               : QStringLiteral("none")));
        if (focus.selectedText)
            Console::outLine(QStringLiteral("selection editable: ")
                             + (focus.selectionEditable ? QStringLiteral("yes (the panel opens in Rewrite mode)")
                                                        : QStringLiteral("no (the panel opens in Reply mode)")));
        Console::outLine(QStringLiteral("copy fallback: ")
                         + (copyFallback ? QStringLiteral("would be tried") : QStringLiteral("would not be tried")));
        Console::outLine(QStringLiteral("keys and sign-in: ") + secretsText());
    }
    // Status 0 means the report was printed, even when it found no application, caret or
    // selection.
    emit finished(0);
}

void DiagnoseCommand::watchHotkey()
{
    Console::outLine(QStringLiteral("Double-tap Control to see it noticed; Ctrl+C stops."));
    // Nothing on this path emits finished, so the command goes on after start returns. The monitor
    // lives in a member because its destructor removes the key monitors, which would end the
    // watch.
    m_hotkey = std::make_unique<HotkeyMonitor>(*m_platform, [this] {
        const auto app = m_platform->workspace().frontmostApplication();
        Console::outLine(QStringLiteral("%1 double tap in %2")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")),
                                  app ? app->identifier.value_or(QStringLiteral("an unnamed application"))
                                      : QStringLiteral("no application")));
    });
    m_hotkey->start();
}
