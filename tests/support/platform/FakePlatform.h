/*
 * Holds one fake for each platform service and hands out references to it. The overrides narrow
 * the return type, so a test holding a FakePlatform and code holding only a Platform reach the
 * same object, and what the test scripts is what the code sees. The fakes are not linked to each
 * other here, and the references last only as long as the platform object.
 */
#pragma once

#include "FakeAccessibility.h"
#include "FakeClock.h"
#include "FakeEventMonitor.h"
#include "FakeKeySender.h"
#include "FakeLoginItem.h"
#include "FakePasteboard.h"
#include "FakeScreens.h"
#include "FakeSystemInfo.h"
#include "FakeTrust.h"
#include "FakeWorkspace.h"
#include "Platform.h"

// A whole platform in memory, every part scriptable. The accessors return the
// fake types, so a test reaches the scripting operations directly.
class FakePlatform : public Platform
{
public:
    FakeEventMonitor &events() override { return m_events; }
    // Fixed, unlike the other answers: a test that needs another kind has to override this.
    QString sessionKind() const override { return QStringLiteral("x11"); }
    FakeWorkspace &workspace() override { return m_workspace; }
    FakeAccessibility &accessibility() override { return m_accessibility; }
    FakePasteboard &pasteboard() override { return m_pasteboard; }
    FakeKeySender &keys() override { return m_keys; }
    FakeTrust &trust() override { return m_trust; }
    FakeScreens &screens() override { return m_screens; }
    FakeClock &clock() override { return m_clock; }
    FakeSystemInfo &systemInfo() override { return m_systemInfo; }
    FakeLoginItem &loginItem() override { return m_loginItem; }

private:
    FakeEventMonitor m_events;
    FakeWorkspace m_workspace;
    FakeAccessibility m_accessibility;
    FakePasteboard m_pasteboard;
    FakeKeySender m_keys;
    FakeTrust m_trust;
    FakeScreens m_screens;
    FakeClock m_clock;
    FakeSystemInfo m_systemInfo;
    FakeLoginItem m_loginItem;
};
