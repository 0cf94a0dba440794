#pragma once

class QTemporaryDir;

// Points the user's configuration, data and cache folders into `home`, so that
// nothing a test does touches the settings of the person running it.
void useTestHome(const QTemporaryDir &home);
