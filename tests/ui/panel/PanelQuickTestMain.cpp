// The Qt Quick tests of the panel's views: each test file under panel/ runs against
// the real QML module, and the panel tests against the real ChatPanel and
// ChatViewModel of `fixture` (see PanelFixture).
#include "PanelFixture.h"
#include "PanelModule.h"
#include "TestHome.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        // Nothing the tests do may touch the settings of the person running them.
        useTestHome(m_home);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        addPanelModule(*engine);
        if (!m_fixture)
            m_fixture = std::make_unique<PanelFixture>();
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture.get());
    }

    void cleanupTestCase() { m_fixture.reset(); }

private:
    QTemporaryDir m_home;
    std::unique_ptr<PanelFixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(panel_views, Setup)

#include "PanelQuickTestMain.moc"
