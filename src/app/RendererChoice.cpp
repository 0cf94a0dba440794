/*
 * Gathers the environment and session into plain facts, derives the drawing choice from those
 * alone, then applies it to the whole process.
 */
#include "RendererChoice.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

namespace RendererChoice {

Choice choose(const Facts &facts)
{
    Choice choice;
    choice.software = !facts.backendChosen;
    // On sway with neither variable set, both flags become true; a set QT_QUICK_BACKEND turns both
    // off.
    choice.noClientFrames = choice.software && facts.compositorDrawsFrames && !facts.frameDrawingChosen;
    return choice;
}

Facts current(const SessionEnvironment &session)
{
    Facts facts;
    // Presence alone counts: a variable set to an empty value is still a choice.
    facts.backendChosen = qEnvironmentVariableIsSet("QT_QUICK_BACKEND");
    facts.frameDrawingChosen = qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION");
    facts.compositorDrawsFrames = session.isSway() || session.isKWin();
    return facts;
}

void apply(const SessionEnvironment &session)
{
    const Choice choice = choose(current(session));
    if (choice.software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // A value already in the environment is never overwritten, since choose() then leaves this
    // false.
    if (choice.noClientFrames)
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
}

} // namespace RendererChoice
