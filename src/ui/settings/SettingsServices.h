#pragma once

#include <functional>

#include "DesktopTerms.h"

class Account;
class AccessibilityPermission;
class LoginItem;
class Workspace;

// What the settings and sign-in windows need from the rest of the program.
// Everything referenced lives as long as the windows.
struct SettingsServices
{
    const Account *account = nullptr;
    AccessibilityPermission *permission = nullptr;
    Workspace *workspace = nullptr;
    LoginItem *loginItem = nullptr;
    // "Check Now…": a user-initiated update check. Empty: the button does nothing.
    std::function<void()> checkForUpdates;
    // The build names an update feed: Varnelo looks there once a day and
    // announces a newer version. Without one the package manager updates it.
    bool updateFeed = false;
    // How the texts name the hotkey and the tray.
    DesktopTerms terms = DesktopTerms::commandKey();
};
