#pragma once

#include "SettingsStore.h"

#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

// For the lifetime of this object the shared settings store is a fresh file in
// a temporary folder and the build's information dictionary is `bundle`
// (empty by default, as in an ordinary build).
class TestSettings
{
public:
    explicit TestSettings(const QVariantMap &bundle = {});
    ~TestSettings();

    TestSettings(const TestSettings &) = delete;
    TestSettings &operator=(const TestSettings &) = delete;

    SettingsStore &store() { return *m_store; }
    QString folder() const { return m_dir.path(); }
    void setBundle(const QVariantMap &bundle);

    // A folder stands where the settings file belongs (the file is put
    // aside), so the store can keep no change until `mendFile` puts it back.
    void breakFile();
    void mendFile();
    // The store's sentence for a change it could not keep while broken.
    QString brokenFileSentence() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_store;
};
