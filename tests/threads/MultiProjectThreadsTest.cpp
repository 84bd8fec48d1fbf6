#include "platform/NotificationName.h"
#include "project/ExternalProjectLoader.h"
#include "reports/MultiProject.h"
#include "tests/project/ProjectPackageSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The sources of a multi-project report load, switch timelines and reload after a save in the background, while
// the main thread keeps reading their fields as the report window does: everything a worker reads and parses
// reaches the sources on the main thread.
TEST(MultiProjectThreads, FieldsAreReadWhileProjectsLoadSwitchAndReload)
{
    projecttest::registerProjectType();
    MultiProjectLoader::install(std::make_unique<ExternalProjectLoader>());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    constexpr int projectCount = 3;
    std::vector<std::shared_ptr<ProjectDocument>> windows;
    std::vector<std::shared_ptr<MultiProject>> sources;
    for (int index = 0; index < projectCount; ++index) {
        const QString package = folder.filePath(QStringLiteral("Match %1.Qorlproject").arg(index));
        auto document = std::make_shared<ProjectDocument>();
        projecttest::populate(*document, 200);
        ASSERT_FALSE(projecttest::saveAs(*document, package).has_value());
        QFile::copy(package + QStringLiteral("/timeline.json"), package + QStringLiteral("/second.json"));
        windows.push_back(document);
        sources.push_back(std::make_shared<MultiProject>(package));
    }
    int notifications = 0;
    const ObserverToken observer = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::multiProjectFinishedLoading), nullptr,
        NotificationCenter::Delivery::MainThread, [&](const Notification&) { ++notifications; });

    // What the report window reads of every source on each turn.
    std::size_t seen = 0;
    const auto readAll = [&] {
        for (const auto& source : sources) {
            seen += source->url().size() + source->currentTimeline().size() + std::size_t(source->variables().size());
            seen += source->projectExists() + source->doneLoading();
            if (const auto timeline = source->loadedTimeline())
                seen += timeline->storedRows().size();
        }
    };
    const auto all = [&](auto condition) {
        readAll();
        return std::all_of(sources.begin(), sources.end(), condition);
    };

    for (const auto& source : sources)
        source->reload(true);
    ASSERT_TRUE(waitUntil([&] { return all([](const auto& source) { return source->doneLoading(); }); }, 120000));
    ASSERT_TRUE(all([](const auto& source) { return source->projectExists(); }));

    int switched = 0;
    for (const auto& source : sources)
        source->setCurrentTimeline(QStringLiteral("second"), [&](bool ok) { switched += ok; });
    // Saved in their own windows with a new row each: every source reads its timeline again.
    for (const auto& window : windows) {
        window->timeline()->addRow(QStringLiteral("Added"), Qt::blue, false);
        window->saveDocument();
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            return switched == projectCount && all([](const auto& source) { return source->doneLoading(); })
                && notifications >= 3 * projectCount;
        },
        120000));
    EXPECT_GT(seen, 0u);

    NotificationCenter::defaultCenter().removeObserver(observer);
    sources.clear();
    for (const auto& window : windows)
        window->close();
    MultiProjectLoader::install(nullptr);
}

} // namespace
