#pragma once

class QQmlEngine;

// Makes Varnelo's QML module ("import Varnelo.Ui": the panel's views, the
// usage views and their helpers) available to `engine`.
void addUiModule(QQmlEngine &engine);
