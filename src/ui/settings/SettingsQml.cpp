#include "SettingsQml.h"

#include "UiModule.h"

#include <QQmlEngine>

void qml_register_types_Varnelo_Settings();

namespace SettingsQml {

void prepare(QQmlEngine &engine)
{
    static const bool registered = [] {
        qml_register_types_Varnelo_Settings();
        return true;
    }();
    Q_UNUSED(registered);
    addUiModule(engine);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

QUrl file(const char *name)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Varnelo/Settings/") + QLatin1String(name));
}

} // namespace SettingsQml
