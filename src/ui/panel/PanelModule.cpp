#include "PanelModule.h"

#include "UiModule.h"

#include <QString>

// Generated with the module: registers its C++ types.
void qml_register_types_Varnelo_Panel();

void addPanelModule(QQmlEngine &engine)
{
    addUiModule(engine);
    addQmlModule(engine, qml_register_types_Varnelo_Panel, QStringLiteral("qrc:/"));
}
