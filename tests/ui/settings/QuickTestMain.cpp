// Qt Quick tests of the settings, sign-in and account views: the real QML,
// drawn under a real X server, against the loopback test servers.
#include "SettingsQml.h"
#include "TestHome.h"
#include "UiHarness.h"

#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        // Nothing a test does may touch the settings of the person running it.
        useTestHome(m_home);
        // Dates and money as an American English desktop writes them.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        SettingsQml::prepare(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), &m_harness);
    }

    // The windows go while the application still exists.
    void cleanupTestCase() { m_harness.shutdown(); }

private:
    QTemporaryDir m_home;
    UiHarness m_harness;
};

QUICK_TEST_MAIN_WITH_SETUP(settings_views, Setup)

#include "QuickTestMain.moc"
