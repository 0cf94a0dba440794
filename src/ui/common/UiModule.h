#pragma once

class QQmlEngine;
class QString;

// Makes Varnelo's shared QML module ("import Varnelo.Ui": Theme, Symbol,
// UsageBar and the usage formatter) available to `engine`.
void addUiModule(QQmlEngine &engine);

// Makes a QML module built into the program available to `engine`: its C++
// types are registered with `registerTypes` (generated with the module) the
// first time any engine asks for it, and `importPath` is where its qmldir
// lies ("qrc:/" for qrc:/Varnelo/Ui/qmldir).
void addQmlModule(QQmlEngine &engine, void (*registerTypes)(), const QString &importPath);
