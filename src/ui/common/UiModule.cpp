/*
 * Registers a QML module's types once per process, however many engines ask, and adds the import
 * path to the engine passed in.
 */
#include "UiModule.h"

#include <QQmlEngine>

#include <set>

// Generated with the module: registers its C++ types.
void qml_register_types_Varnelo_Ui();

void addQmlModule(QQmlEngine &engine, void (*registerTypes)(), const QString &importPath)
{
    static std::set<void (*)()> registered;
    if (registered.insert(registerTypes).second)
        registerTypes();
    engine.addImportPath(importPath);
}

void addUiModule(QQmlEngine &engine)
{
    addQmlModule(engine, qml_register_types_Varnelo_Ui, QStringLiteral("qrc:/"));
}
