#include "TestSettings.h"

#include "Bundle.h"

TestSettings::TestSettings(const QVariantMap &bundle)
    : m_store(std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("varnelo/settings.json"))))
{
    SettingsStore::setShared(m_store.get());
    Bundle::override(bundle);
}

TestSettings::~TestSettings()
{
    SettingsStore::setShared(nullptr);
    Bundle::override(std::nullopt);
}

void TestSettings::setBundle(const QVariantMap &bundle)
{
    Bundle::override(bundle);
}
