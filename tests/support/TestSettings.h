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

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_store;
};
