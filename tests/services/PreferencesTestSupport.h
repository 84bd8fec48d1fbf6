#pragma once

#include "platform/UserDefaults.h"
#include "services/MemorySecretStore.h"
#include "services/Preferences.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Each test gets its own settings file with the registry's defaults registered, and an empty secret store.
struct PreferencesFixture : ::testing::Test {
    QTemporaryDir folder;
    std::shared_ptr<UserDefaults> store;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        store = std::make_shared<UserDefaults>(folder.filePath("Quorlane.defaults"));
        UserDefaults::setStandardForTesting(store);
        SecretStore::setShared(std::make_unique<MemorySecretStore>());
        Preferences::registerDefaults();
    }
    void TearDown() override
    {
        UserDefaults::setStandardForTesting(nullptr);
        SecretStore::setShared(std::make_unique<MemorySecretStore>());
    }
};

// Settings of one test only, in a store of its own, without the registry's defaults.
struct ScopedSettingsStore {
    ScopedSettingsStore()
        : store(std::make_shared<UserDefaults>(folder.filePath("Quorlane.defaults")))
    {
        UserDefaults::setStandardForTesting(store);
    }
    ~ScopedSettingsStore() { UserDefaults::setStandardForTesting(nullptr); }
    QTemporaryDir folder;
    std::shared_ptr<UserDefaults> store;
};

// Sets or clears an environment variable for one scope and restores what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};
