#include "PanelModule.h"

#include "UiModule.h"

#include <QQmlEngine>

// Generated with the module: registers its C++ types.
void qml_register_types_Varnelo_Panel();

void addPanelModule(QQmlEngine &engine)
{
    static const bool registered = [] {
        qml_register_types_Varnelo_Panel();
        return true;
    }();
    (void)registered;
    addUiModule(engine);
}
