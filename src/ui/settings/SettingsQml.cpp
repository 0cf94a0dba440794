/*
 * Registers the settings module with an engine and builds its files' addresses; both use the
 * qrc:/qt/qml root, so they must change together.
 */
#include "SettingsQml.h"

#include "UiModule.h"

#include <QQmlEngine>

void qml_register_types_Varnelo_Settings();

namespace SettingsQml {

void prepare(QQmlEngine &engine)
{
    addUiModule(engine);
    addQmlModule(engine, qml_register_types_Varnelo_Settings, QStringLiteral("qrc:/qt/qml"));
}

QUrl file(const char *name)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Varnelo/Settings/") + QLatin1String(name));
}

} // namespace SettingsQml
