#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What the Wayland end-to-end tests share: whether they run inside the
// throw-away sway session (tests/e2e/run-sway-session), the test keyboard's
// command pipe, and other programs run without holding up the event loop
// (they may need Varnelo's own clipboard source to answer them).
namespace WaylandSession {

// Why the tests cannot run here (no throw-away session: sway missing, or
// started outside run-sway-session, where they would touch a real desktop's
// clipboard); nothing when they can.
std::optional<QString> whyUnavailable();

// Hands one command line to the test keyboard (see TestKeyboardMain.cpp).
bool keyboard(const QByteArray &command);

struct Finished
{
    int exitCode = -1;
    QByteArray output;
};
// Runs a program to its end while the event loop runs; nothing when it could
// not start or did not end within a generous limit.
std::optional<Finished> run(const QString &program, const QStringList &arguments);

} // namespace WaylandSession
