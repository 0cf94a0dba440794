/*
 * Answers permission questions from public fields and records what was asked for. Requests and
 * resets never change trusted or postEvents, so a test plays the user's decision by setting those
 * fields itself. The counters tell how often something was asked, while log keeps the order across
 * the different kinds.
 */
#pragma once

#include "Trust.h"

#include <QStringList>

// A permission state the test sets, with a record of every request, reset and
// settings-pane opening.
class FakeTrust : public Trust
{
public:
    bool isProcessTrusted() const override { return trusted; }
    bool canPostEvents() const override { return postEvents; }
    void requestTrust() override
    {
        ++trustRequests;
        log << QStringLiteral("request");
    }
    void requestPostEventAccess() override
    {
        ++postEventRequests;
        log << QStringLiteral("requestPostEvents");
    }
    void resetTrust(const QString &identifier) override
    {
        resets << identifier;
        // Resetting "org.example" logs "reset org.example".
        log << QStringLiteral("reset ") + identifier;
    }
    void openSettingsPane() override
    {
        ++paneOpenings;
        log << QStringLiteral("pane");
    }
    PermissionTexts permissionTexts() const override { return texts; }
    // Has no counter and shows up only in log; afterwards actionOutcome() returns the text set
    // here instead of its initial empty string.
    void takeAlternative() override
    {
        log << QStringLiteral("alternative");
        outcome = QStringLiteral("Took the alternative.");
    }
    QString actionOutcome() const override { return outcome; }
    bool pastesByHand() const override { return byHand; }

    bool trusted = false;
    bool postEvents = false;
    int trustRequests = 0;
    int postEventRequests = 0;
    QStringList resets;
    int paneOpenings = 0;
    // Every request, reset and opening, in order.
    QStringList log;
    PermissionTexts texts = PermissionTexts::systemSettings();
    QString outcome;
    bool byHand = false;
};
