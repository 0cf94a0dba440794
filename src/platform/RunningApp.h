#pragma once

#include <QIcon>
#include <QString>
#include <QtGlobal>

#include <optional>

// A running application as the workspace reports it: a plain value taken at
// the moment it was asked for.
struct RunningApp
{
    qint32 processId = 0;
    // The application's identifier (the bundle identifier, or the window class
    // on Linux); absent when it has none.
    std::optional<QString> identifier;
    // The name shown to the user; absent when it has none.
    std::optional<QString> localizedName;
    QIcon icon;
    bool terminated = false;
    // The implementation's own handle (for example the application's top-level
    // window), used by Workspace::activate. Zero when unknown.
    quint64 handle = 0;
};
