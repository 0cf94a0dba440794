#pragma once

#include <QStringList>

// "varnelo config get|set|unset KEY [VALUE]": reads and changes the settings
// with the same rules as the settings window. Returns the exit status;
// throws UsageError for an unknown action, key or value.
int runConfigCommand(const QStringList &args);
