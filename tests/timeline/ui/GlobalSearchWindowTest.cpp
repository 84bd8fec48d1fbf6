#include "timeline/ui/GlobalSearchWindow.h"

#include "platform/DocumentController.h"
#include "platform/DragType.h"
#include "platform/UserDefaults.h"
#include "project/GlobalSearchEngine.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/app/SubVideoWindowFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/project/GlobalSearchSupport.h"

#include <QCheckBox>
#include <QDataStream>
#include <QMimeData>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace globalsearchtest;

namespace {

using Global = PreferenceIdentifier::SearchReplace::Global;

struct GlobalSearchWindowTest : ::testing::Test {
    QTemporaryDir folder;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        UserDefaults::setStandardForTesting(
            std::make_shared<UserDefaults>(folder.filePath(QStringLiteral(".defaults"))));
        Preferences::registerDefaults();
    }
    void TearDown() override { UserDefaults::setStandardForTesting(nullptr); }
};

} // namespace

// Three projects, one of them damaged, in a folder and a sub-folder: the outline shows each project's state, its
// timelines with their counts, and the markers above the highlights. With QUORLANE_SCREENSHOT_DIR set, the window
// is written there as "global-search.png".
TEST_F(GlobalSearchWindowTest, listsEveryProjectWithItsTimelinesAndHitsAndKeepsItsSettings)
{
    writePackage(folder.filePath(QStringLiteral("Cup final.Qorlproject")),
        { { QStringLiteral("first half"), matchTimeline() }, { QStringLiteral("second half"), matchTimeline() } });
    writePackage(folder.filePath(QStringLiteral("Season/League week 3.Qorlproject")),
        { { QStringLiteral("timeline"), matchTimeline() } });
    QDir().mkpath(folder.filePath(QStringLiteral("Season/Torn.Qorlproject")));
    Preferences::set(QString::fromLatin1(Global::GlobalSearchReplaceLastPath), folder.path());
    Preferences::set(QString::fromLatin1(Global::GlobalSearchReplaceIncludeSubFolders), true);

    GlobalSearchWindow window;
    window.show();
    EXPECT_TRUE(window.includeSubFolders()->isChecked());
    auto* comments = window.findChild<QCheckBox*>(QStringLiteral("highlightComments"));
    ASSERT_NE(comments, nullptr);
    EXPECT_FALSE(comments->isChecked());
    comments->click();
    EXPECT_TRUE(Preferences::getBool(QString::fromLatin1(Global::GlobalSearchReplaceSearchComments), false));

    window.queryField()->setText(QStringLiteral("Pass"));
    window.search();
    EXPECT_EQ(window.searchButton()->text(), "Stop");
    ASSERT_TRUE(waitUntil([&] { return !window.engine()->isSearching(); }));
    EXPECT_EQ(window.searchButton()->text(), "Search");
    EXPECT_FALSE(window.progressBar()->isVisible());

    QTreeWidget* outline = window.outline();
    ASSERT_EQ(outline->topLevelItemCount(), 3);
    EXPECT_EQ(outline->topLevelItem(0)->text(0), "Cup final");
    EXPECT_EQ(outline->topLevelItem(1)->text(0), "League week 3");
    EXPECT_TRUE(outline->topLevelItem(2)->text(0).startsWith("Torn (“Torn.Qorlproject” has no project settings."));
    QTreeWidgetItem* half = outline->topLevelItem(0)->child(0);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->text(0), "first half (1 global markers and 3 highlights found)");
    ASSERT_EQ(half->childCount(), 4);
    EXPECT_EQ(half->child(0)->text(0), "Pass back");
    EXPECT_EQ(half->child(1)->text(0), "00:00:00.000-00:00:04.000 - Attack (Pass) left foot");
    EXPECT_EQ(half->child(3)->text(0), "00:00:30.000-00:00:34.000 - Pass  ");

    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        outline->expandAll();
        outline->setCurrentItem(half->child(1));
        spinEventLoop(300);
        QDir().mkpath(shots);
        EXPECT_TRUE(window.grab().save(QDir(shots).filePath("global-search.png")));
    }

    // Closing stores the folder and lets the results go.
    window.includeSubFolders()->setChecked(false);
    window.close();
    EXPECT_FALSE(Preferences::getBool(QString::fromLatin1(Global::GlobalSearchReplaceIncludeSubFolders), true));
    EXPECT_EQ(Preferences::getString(QString::fromLatin1(Global::GlobalSearchReplaceLastPath), {}), folder.path());
    EXPECT_TRUE(window.engine()->projects().empty());
}

TEST_F(GlobalSearchWindowTest, anEmptyQueryOrAMissingFolderIsRefusedWithAMessage)
{
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    std::vector<std::unique_ptr<GlobalSearchWindow>> windows;
    for (const auto& [where, query] : { std::pair { folder.path(), QString() },
             std::pair { folder.filePath(QStringLiteral("missing")), QStringLiteral("Pass") } }) {
        auto& window = *windows.emplace_back(std::make_unique<GlobalSearchWindow>());
        window.show();
        window.setFolder(where);
        window.queryField()->setText(query);
        window.search();
        EXPECT_FALSE(window.engine()->isSearching());
        EXPECT_EQ(window.outline()->topLevelItemCount(), 0);
    }
    ASSERT_TRUE(waitUntil([&] { return answerer.texts.size() == 2; }));
    EXPECT_TRUE(answerer.texts[0].startsWith("Please make sure you provide a search string and a location"));
}

// Only the first dragged row counts: a highlight carries itself, a project all its found highlights, each with the
// project's package beside them; a marker is not dragged.
TEST_F(GlobalSearchWindowTest, aDraggedRowCarriesItsHighlightsAndTheirProject)
{
    const QString package = folder.filePath(QStringLiteral("Cup final.Qorlproject"));
    writePackage(package,
        { { QStringLiteral("first half"), matchTimeline() }, { QStringLiteral("second half"), matchTimeline() } });
    GlobalSearchWindow window;
    window.setFolder(folder.path());
    window.queryField()->setText(QStringLiteral("Pass"));
    window.search();
    ASSERT_TRUE(waitUntil([&] { return !window.engine()->isSearching(); }));
    QTreeWidget* outline = window.outline();
    QTreeWidgetItem* project = outline->topLevelItem(0);
    ASSERT_NE(project, nullptr);
    QTreeWidgetItem* half = project->child(0);
    ASSERT_EQ(half->childCount(), 4);

    const auto drag = [&](QTreeWidgetItem* first, QTreeWidgetItem* second) {
        QModelIndexList indexes { outline->indexFromItem(first) };
        if (second)
            indexes << outline->indexFromItem(second);
        return std::unique_ptr<QMimeData>(outline->model()->mimeData(indexes));
    };
    const auto count = [](const QMimeData& data) {
        QDataStream stream(data.data(QString::fromLatin1(DragType::timelineHighlight)));
        quint32 items = 0;
        stream >> items;
        return items;
    };
    const auto one = drag(half->child(1), nullptr);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(count(*one), 1u);
    EXPECT_EQ(QString::fromUtf8(one->data(QString::fromLatin1(GlobalSearchWindow::highlightProjectDragType))), package);
    const auto all = drag(project, nullptr);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(count(*all), 6u) << "three found highlights in each timeline";
    EXPECT_EQ(drag(half->child(0), nullptr), nullptr) << "a marker";
}

using GlobalSearchPlay = SubVideoWindows;

// A found highlight plays in a read-only sub-video window of its open project, which closes with the search window.
TEST_F(GlobalSearchPlay, aFoundHighlightPlaysFromItsOpenProject)
{
    auto first = goal->addHighlight(std::make_shared<Highlight>(goal, 2, 5));
    first->addEvent(QStringLiteral("Pass"));
    shot->addHighlight(std::make_shared<Highlight>(shot, 8, 9))->addTimedEvent(QStringLiteral("Pass"), std::nullopt, 8.5);
    shot->addHighlight(std::make_shared<Highlight>(shot, 11, 12));
    ASSERT_FALSE(projecttest::save(*document).has_value());

    GlobalSearchWindow window;
    window.show();
    window.setFolder(folder.path());
    window.queryField()->setText(QStringLiteral("Pass"));
    window.search();
    ASSERT_TRUE(waitUntil([&] { return !window.engine()->isSearching(); }));
    QTreeWidget* outline = window.outline();
    ASSERT_EQ(outline->topLevelItemCount(), 1);
    QTreeWidgetItem* timeline = outline->topLevelItem(0)->child(0);
    ASSERT_NE(timeline, nullptr);
    ASSERT_EQ(timeline->childCount(), 2);

    // The open project plays the one highlight chosen.
    DocumentController::shared().addDocument(document);
    timeline->child(0)->setSelected(true);
    outline->setCurrentItem(timeline->child(0));
    window.playVideo();
    ASSERT_EQ(window.subVideos().size(), 1u);
    auto played = window.subVideos().front();
    EXPECT_EQ(played->document(), document.get());
    EXPECT_TRUE(played->readOnly());
    ASSERT_EQ(played->highlights()->size(), 1u);
    EXPECT_EQ(played->highlights()->front()->start(), 2);
    EXPECT_EQ(played->highlights()->front()->end(), 5);

    DocumentController::shared().removeDocument(document.get());
    window.close();
    EXPECT_TRUE(waitUntil([&] { return window.subVideos().empty(); }));
}
