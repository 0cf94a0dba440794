#pragma once

class QQmlEngine;

// Makes the panel's QML module ("import Varnelo.Panel": the panel's views and
// controls), and the shared "Varnelo.Ui" it draws with, available to `engine`.
void addPanelModule(QQmlEngine &engine);
