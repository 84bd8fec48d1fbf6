#pragma once

#include "platform/UserDefaults.h"
#include "services/CoreDataController.h"
#include "services/Preferences.h"
#include "tests/media/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A project package folder with its "videos" folder, and a local database of its own so that stored layout
// presets of one test do not reach another.
struct PackageFixture : ::testing::Test {
    QTemporaryDir root;
    QString package;
    QString videos;
    std::shared_ptr<CoreDataController> database;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        package = root.filePath(QStringLiteral("Match.qorl"));
        videos = package + QStringLiteral("/videos");
        ASSERT_TRUE(QDir().mkpath(videos));
        database = std::make_shared<CoreDataController>(root.filePath(QStringLiteral("Documents")), 0);
        CoreDataController::setShared(database);
    }
    void TearDown() override { CoreDataController::setShared(nullptr); }

    // A copy of `source` in the package's videos folder under `name`.
    QString addVideoFile(const QString& source, const QString& name)
    {
        const QString target = QDir(videos).filePath(name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(source, target)) << source.toStdString();
        return target;
    }

    // Settings of the test's own with the registered defaults, so what other test programs stored stays out.
    std::shared_ptr<UserDefaults> useOwnDefaults()
    {
        auto defaults = std::make_shared<UserDefaults>(root.filePath(QStringLiteral("Quorlane.defaults")));
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        return defaults;
    }
};
