#pragma once

#include <QList>
#include <QString>

// One thing the desktop features need from the session, as a person
// troubleshooting sees it: whether it works here and how, or why not and what
// to do about it.
struct Capability
{
    // What it is for, in a few words: "double tap of Control", "reading the
    // selection", "caret on the screen", "panel next to the caret",
    // "clipboard", "sending keys".
    QString name;
    bool available = false;
    // How it is done, or why it is not and what to do: a finished sentence.
    QString detail;
};
