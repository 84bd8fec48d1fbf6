/*
 * Tests the timeline tabs of a project opened from disk: listing and switching timelines, the tab
 * menus, refusing a damaged file, and flipping a video angle. Each test works on its own copy of
 * the sample package, because switching and the damage test write into it. A switch reports its
 * outcome by a signal, which switchTo turns into a plain result for the tests.
 */
#include "tests/common/AlertAnswerer.h"
#include "tests/project/ProjectPackageSupport.h"

#include "services/Bundle.h"
#include "tests/common/TestSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/TimelineTabs.h"
#include "timeline/ui/TimelineViewController.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"

#include <QDirIterator>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numbers>

using namespace projecttest;

// The hand-written package with the timelines Match (current) and Training, open in a project with its pane.
struct TimelineTabs : ::testing::Test {
    // Declared first and so destroyed last: the folder is deleted after the pane and the project
    // that use its files.
    QTemporaryDir folder;
    QString package;
    std::shared_ptr<ProjectDocument> project;
    std::unique_ptr<TimelineViewController> pane;

    void SetUp() override
    {
        Bundle::registerMainInfo({ { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("3.0.9") },
            { QStringLiteral("CFBundleVersion"), QStringLiteral("300") } });
        package = folder.filePath(QStringLiteral("Sample.Qorlproject"));
        const QString fixture = fixturesDir() + QStringLiteral("/packages/Sample.Qorlproject");
        QDir().mkpath(package);
        for (const QString& name : QDir(fixture).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(fixture + '/' + name, package + '/' + name));
        Opened opened = open(package);
        ASSERT_TRUE(opened.document && opened.timelineLoaded);
        project = opened.document;
        pane = std::make_unique<TimelineViewController>(project.get());
        pane->resize(800, 400);
        pane->show();
        // The tabs are filled through the event loop; three means Match, Training and the plus
        // tab.
        ASSERT_TRUE(waitUntil([&] { return tabs()->count() == 3; }));
    }
    void TearDown() override
    {
        pane.reset();
        // TearDown also runs after a failed assertion in SetUp, when there may be no project yet.
        if (project) {
            // Files still being written must be finished before the project closes and the
            // temporary folder is removed.
            project->waitForPendingWrites();
            project->close();
        }
        Bundle::registerMainInfo({});
    }

    TimelineTabControl* tabs() const { return pane->timelineTabControl(); }
    // Includes the plus tab, so an index into this list is also a tab index.
    QStringList labels() const
    {
        QStringList names;
        for (int i = 0; i < tabs()->count(); ++i)
            names << tabs()->tabText(i);
        return names;
    }
    // Chooses the tab called `name` and waits for the outcome. An empty result means that no
    // signal came in time, which counts as a failed switch just like a reported false.
    bool switchTo(const QString& name)
    {
        std::optional<bool> result;
        // Connected before the tab is chosen, so that an answer given at once is not missed. The
        // lambda refers to a local variable, hence the disconnect before returning.
        auto connection = QObject::connect(tabs(), &TimelineTabControl::timelineSwitched, [&](bool ok) { result = ok; });
        tabs()->chooseTab(int(labels().indexOf(name)));
        waitUntil([&] { return result.has_value(); });
        QObject::disconnect(connection);
        // Lets the files of the switch reach the disk before the test goes on, for example to
        // switch back.
        project->waitForPendingWrites();
        return result.value_or(false);
    }
    QStringList rowNames() const
    {
        QStringList names;
        for (const auto& row : project->timeline()->rows())
            names << row->name();
        return names;
    }
};

TEST_F(TimelineTabs, ListTheTimelinesAndGiveEachItsSelectionBackAfterASwitch)
{
    EXPECT_EQ(labels(), QStringList({ "Match", "Training", "+" }));
    EXPECT_EQ(tabs()->currentIndex(), 0);
    // Choosing the current tab does nothing.
    tabs()->chooseTab(0);
    EXPECT_EQ(project->currentTimeline(), QStringLiteral("Match"));

    const auto& rows = project->timeline()->rows();
    ASSERT_FALSE(rows.empty());
    ASSERT_FALSE(rows.front()->highlights().empty());
    rows.front()->highlights().front()->selected = true;
    // The start is copied before the switches. Afterwards the timeline is fetched anew and the
    // highlight recognised by this value, not by its address.
    const double start = rows.front()->highlights().front()->start();

    ASSERT_TRUE(switchTo(QStringLiteral("Training")));
    EXPECT_EQ(project->currentTimeline(), QStringLiteral("Training"));
    EXPECT_EQ(tabs()->currentIndex(), 1);
    ASSERT_TRUE(switchTo(QStringLiteral("Match")));
    const auto selected = project->timeline()->selectedHighlights();
    ASSERT_EQ(selected.size(), 1U);
    EXPECT_EQ(selected.front()->start(), start);
}

TEST_F(TimelineTabs, MenusOfferRenameRemoveAndMoveExceptOnTheCurrentAndPlusTabs)
{
    // Tab 0 is the current one and offers one entry fewer than tab 1. The plus tab at 2 and the
    // index 7, past the last tab, have no menu, which counts as 0 items.
    struct Case {
        int index;
        int items;
    };
    for (const Case c : { Case { 0, 2 }, Case { 1, 3 }, Case { 2, 0 }, Case { 7, 0 } }) {
        SCOPED_TRACE(c.index);
        std::unique_ptr<QMenu> menu(tabs()->menuForTab(c.index));
        EXPECT_EQ(menu ? int(menu->actions().size()) : 0, c.items);
    }
}

TEST_F(TimelineTabs, ADamagedTimelineFileIsRefusedAndTheCurrentOneStays)
{
    const QStringList before = rowNames();
    {
        // The block closes the file, so the truncated JSON is on disk before the switch reads it.
        QFile file(package + QStringLiteral("/Training.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{\"rows\": [");
    }
    AlertAnswerer answers([](const QString&, const QStringList&) { return 0; });
    EXPECT_FALSE(switchTo(QStringLiteral("Training")));
    // The switch may report its failure before the alert appears, so the alert is waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return answers.shown > 0; }));
    // The file is there: the message says it is damaged and why, as opening the project would.
    EXPECT_TRUE(answers.texts.last().startsWith(
        QStringLiteral("Error switching to timeline: its timeline file “Training.json” could not be read. The timeline "
                       "file is no valid JSON: ")))
        << answers.texts.last().toStdString();
    EXPECT_TRUE(answers.texts.last().contains(QStringLiteral("at byte")));
    EXPECT_EQ(project->currentTimeline(), QStringLiteral("Match"));
    EXPECT_EQ(rowNames(), before);
    EXPECT_EQ(labels(), QStringList({ "Match", "Training", "+" }));
    EXPECT_EQ(tabs()->currentIndex(), 0);
    // The control must still take input after the refusal, so the user can choose again.
    EXPECT_TRUE(tabs()->isEnabled());
}

// The flip needs a project with a package: it saves the turned angle.
using ProjectAngleFlip = TimelineTabs;

TEST_F(ProjectAngleFlip, TurnsASingleAngleAndBackAndRefusesALayoutOfSeveral)
{
    const auto left = Angle::create(QString(), QStringLiteral("Left"), QUuid::createUuid());
    const auto right = Angle::create(QString(), QStringLiteral("Right"), QUuid::createUuid());
    AlertAnswerer answers([](const QString&, const QStringList&) { return 0; });

    // A layout with a single angle at the origin, the case in which a flip is allowed.
    project->setCurrentAngleLayout(std::make_shared<AngleLayout>(
        QStringLiteral("Left"), std::vector<AnglePosition> { AnglePosition::withNewTrackIDs(left, 0, 0, true) }));
    project->flipAngleHorizontal();
    EXPECT_DOUBLE_EQ(left->rotateAngle, std::numbers::pi);
    project->flipAngleHorizontal();
    // The second flip returns to exactly 0 rather than going on to a full turn of two pi.
    EXPECT_EQ(left->rotateAngle, 0);
    EXPECT_EQ(answers.shown, 0);

    // Two angles side by side, the second starting at 0.5. The first has been turned back to 0
    // above, so any turn made here would show.
    project->setCurrentAngleLayout(std::make_shared<AngleLayout>(QStringLiteral("Both"),
        std::vector<AnglePosition> { AnglePosition::withNewTrackIDs(left, 0, 0, true),
            AnglePosition::withNewTrackIDs(right, 0.5, 0, false, 0.5) }));
    project->flipAngleHorizontal();
    // Waiting for exactly one alert also relies on the two flips before having shown none.
    ASSERT_TRUE(waitUntil([&] { return answers.shown == 1; }));
    EXPECT_TRUE(answers.texts.first().startsWith(QStringLiteral("Please select a single angle")));
    EXPECT_EQ(left->rotateAngle, 0);
    EXPECT_EQ(right->rotateAngle, 0);
}
