#include "project/ExternalProjectLoader.h"
#include "tests/common/FuzzInputs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The project-settings fuzzer's seeds and every input it failed on, as a package's "project.plist" beside an empty
// timeline, read as a project is for a report: a seed opens with its timeline.
TEST(ProjectSettingsReplay, EveryFuzzedInputOpensOrIsRefused)
{
    QTemporaryDir folder;
    const QString package = folder.filePath("Fuzz.Qorlproject");
    ASSERT_TRUE(QDir().mkpath(package + "/videos"));
    {
        QFile timeline(package + "/timeline.json");
        ASSERT_TRUE(timeline.open(QIODevice::WriteOnly));
        timeline.write(R"({"rows":[]})");
    }
    replayFuzzInputs("project-settings", [&](const QByteArray& bytes) {
        QFile settings(package + "/project.plist");
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(bytes);
        settings.close();
        std::optional<MultiProjectLoader::Outcome> outcome;
        std::unique_ptr<MultiProjectLoader::Project> project;
        ExternalProjectLoader().load(package, [&](MultiProjectLoader::Outcome done, std::unique_ptr<MultiProjectLoader::Project> read) {
            outcome = done;
            project = std::move(read);
        });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); })) << "waited for the package to be read";
        return outcome == MultiProjectLoader::Outcome::loaded;
    });
}
