/*
 * Swaps the process-wide settings store and bundle for test ones on construction and clears both
 * on destruction, so two live objects would disturb each other. Breaking and mending the settings
 * file work as a pair around one copy set aside.
 */
#include "TestSettings.h"

#include "Bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

void TestSettings::breakFile()
{
    const QString path = m_store->filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::rename does not overwrite, so a leftover copy would block the next line.
    QFile::remove(path + QStringLiteral(".aside"));
    QFile::rename(path, path + QStringLiteral(".aside"));
    if (!QDir().mkpath(path))
        qFatal("No folder could be made where the settings file belongs");
}

void TestSettings::mendFile()
{
    const QString path = m_store->filePath();
    // The folder must go first, as the rename refuses an existing target. If there was no file to
    // set aside, the path simply ends up empty.
    QDir(path).removeRecursively();
    QFile::rename(path + QStringLiteral(".aside"), path);
}

QString TestSettings::brokenFileSentence() const
{
    return QStringLiteral("The settings file %1 could not be read (a folder stands in its place), so it was left "
                          "as it is and nothing was saved.")
        .arg(m_store->filePath());
}

void TestSettings::setBundle(const QVariantMap &bundle)
{
    Bundle::override(bundle);
}
