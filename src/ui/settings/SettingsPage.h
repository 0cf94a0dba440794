#pragma once

// The pages of the settings window; the number is the tab's identifier and
// what "settingsTab" remembers.
namespace SettingsPage {

enum Value { account = 0, billing = 1, general = 2, help = 3 };

} // namespace SettingsPage
