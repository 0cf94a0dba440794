#pragma once

class QQmlEngine;

// Makes Varnelo's shared QML module ("import Varnelo.Ui": Theme, Symbol,
// UsageBar and the usage formatter) available to `engine`.
void addUiModule(QQmlEngine &engine);
