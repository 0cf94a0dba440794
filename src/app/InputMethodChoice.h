#pragma once

#include <QByteArray>

// The input method Varnelo's windows (the panel, the settings) talk to. A
// module the user chose, with QT_IM_MODULE or Qt's QT_IM_MODULES, stays.
// GNOME sets IBus up itself, so its sessions export no QT_IM_MODULE (Debian's
// im-config leaves it unset there), and Qt would then talk to no input method:
// a Bangla typist's IBus Avro Phonetic would never see the panel's keys, which
// would stay Latin letters. There, when IBus runs and Qt has its IBus input
// context, Varnelo chooses that, as GNOME's own applications use IBus.
namespace InputMethodChoice {

struct Facts
{
    QByteArray chosenModule;          // QT_IM_MODULE
    QByteArray chosenModules;         // QT_IM_MODULES (Qt 6.7 and later)
    QByteArray currentDesktop;        // XDG_CURRENT_DESKTOP, e.g. "GNOME" or "ubuntu:GNOME"
    bool ibusRunning = false;         // ibus-daemon owns org.freedesktop.IBus on the session bus
    bool ibusContextInstalled = false; // Qt's platforminputcontexts/libibusplatforminputcontextplugin.so
};

// The module QT_IM_MODULE is to name, or empty to leave Qt's choice alone.
QByteArray moduleFor(const Facts &facts);

// The facts of this process and session, asked before the application
// object exists (the session bus through GIO, briefly).
Facts current();

// Sets QT_IM_MODULE when moduleFor() chooses a module; before the
// application object is made, which reads it.
void apply();

} // namespace InputMethodChoice
