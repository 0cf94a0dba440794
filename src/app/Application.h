#pragma once

// Runs Varnelo as the tray application: the one copy for this user, or, when
// a copy already runs, hands over to it and returns 0 at once (1, with a
// sentence on stderr, when that copy does not answer). Returns the process
// exit status.
int runApplication(int &argc, char **argv);

// "varnelo toggle", "varnelo settings" and "varnelo tap": asks the running
// copy for the hotkey action or the settings window, or reports a tap of
// the hotkey key to it. 1 with a sentence on stderr when no
// copy runs.
int runInstanceCommand(int argc, char **argv);
