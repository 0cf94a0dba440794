#pragma once

#include <QUrl>

class QQmlEngine;

// The settings views' QML module ("Varnelo.Settings", drawn with the shared
// "Varnelo.Ui").
namespace SettingsQml {

// Makes the module, and Varnelo.Ui, importable by `engine`.
void prepare(QQmlEngine &engine);
// The address of one of the module's files ("SettingsContent.qml").
QUrl file(const char *name);

} // namespace SettingsQml
