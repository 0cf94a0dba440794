#pragma once

#include "EventMonitor.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <optional>

class Platform;

// Recognises a double tap of the Command key alone, in any application, and
// calls its handler once per double tap. Either Command key counts for either
// tap; a tap is a lone press shorter than 0.3 s and the two releases must be
// less than 0.4 s apart in the same frontmost application. Time comes from the
// platform's monotonic clock, read once per event.
class HotkeyMonitor : public QObject
{
    Q_OBJECT
public:
    static constexpr double maxTapDuration = 0.3;
    static constexpr double maxGap = 0.4;

    HotkeyMonitor(Platform &platform, std::function<void()> handler, QObject *parent = nullptr);
    ~HotkeyMonitor() override;

    // Installs the global and local key monitors and the activation observer.
    void start();
    // Removes everything `start` installed, then starts again.
    void restart();
    // The state machine for one key-down or flags-changed event.
    void handle(const InputEvent &event);

private:
    void stop();
    void forgetFirstTap();

    Platform &m_platform;
    std::function<void()> m_handler;
    QList<EventMonitor::Token> m_monitors;
    QMetaObject::Connection m_activationObserver;
    bool m_cmdIsDown = false;
    std::optional<double> m_cmdDownAt;
    std::optional<double> m_lastTapAt;
    std::optional<qint32> m_lastTapApp;
    bool m_interrupted = false;
};
