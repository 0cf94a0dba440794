#include "UiModule.h"

#include <QQmlEngine>

// Generated with the module: registers its C++ types.
void qml_register_types_Varnelo_Ui();

void addUiModule(QQmlEngine &engine)
{
    static const bool registered = [] {
        qml_register_types_Varnelo_Ui();
        return true;
    }();
    (void)registered;
    engine.addImportPath(QStringLiteral("qrc:/"));
}
