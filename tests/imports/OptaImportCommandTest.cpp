/*
 * Checks the import of the two Opta soccer feeds, from the paths and settings handed over to the
 * rows, markers, sort order and saved file of the project. The tests build their feeds with
 * events() and match, write them through the fixture, and start either in ProviderImports or one
 * step earlier in ImportFormats. A question takes its reply from answers, a button position, while
 * its text and buttons are recorded in alerts and buttons. The import finishes later on the event
 * loop, so answers is set before the call and results are polled with waitUntil.
 */
#include "tests/imports/ImportCommandsFixture.h"

#include "imports/OptaXMLParser.h"
#include "project/ImportFormats.h"
#include "project/ProviderImports.h"
#include "project/TimelineSorting.h"
#include "project/ui/ProviderImportPanel.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/Timeline.h"
#include "widgets/ColorWell.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace importtest;

namespace {

using OptaKeys = PreferenceIdentifier::Timeline::Import::Opta;

const QString optaChoice = QStringLiteral("Do you want to keep the current timeline and append, override the timeline "
                                          "with the data or create a new timeline in the Opta XML file.");
const QString twoFiles = QStringLiteral(
    "You need to select the 2 Opta XML files containing the match and events information for this game");

// Ids here carry a letter (f7, t1, p5) while the events feed writes bare 7, 1 and 5, so the two
// feeds must be matched across that difference. Player 5 is in the home team and player 6 in the
// away team, which gives each side one event.
const QByteArray match = R"(<SoccerFeed><SoccerDocument uID="f7">
  <Team uID="t1"><Name>Rovers</Name><Player uID="p5" Position="M"><First>Ann</First><Last>Bee</Last></Player></Team>
  <Team uID="t2"><Name>United</Name><Player uID="p6" Position="F"><First>Cy</First><Last>Dee</Last></Player></Team>
</SoccerDocument></SoccerFeed>)";

// The default 7 agrees with f7 in the match feed; 8 is passed below to get a feed of another
// match. The events lie at 10:00 = 600 s and 46:30 = 2790 s.
QByteArray events(const QByteArray& game = "7")
{
    // The quote just before each closing parenthesis is content of the raw string, so the game
    // number ends up inside a quoted attribute.
    return R"(<Games><Game id=")" + game + R"(" home_team_id="1" away_team_id="2">
  <Event type_id="1" period_id="1" min="10" sec="0" player_id="5"/>
  <Event type_id="16" period_id="2" min="46" sec="30" player_id="6"/>
</Game></Games>)";
}

struct OptaImportCommandTest : ImportCommandsFixture {
    // Four different opaque colours, so that mixing up home and away, or team and player, cannot
    // go unnoticed where they are compared.
    ProjectWindows::ProviderImportSettings chosen()
    {
        ProjectWindows::ProviderImportSettings settings;
        settings.homeTeamColor = QColor(0, 0, 200);
        settings.awayTeamColor = QColor(200, 200, 0);
        settings.homePlayerColor = QColor(0, 0, 100);
        settings.awayPlayerColor = QColor(100, 100, 0);
        return settings;
    }
    QStringList feeds(const QByteArray& game = "7")
    {
        return { writeImport(QStringLiteral("events.xml"), events(game)),
            writeImport(QStringLiteral("match.xml"), match) };
    }
};

TEST_F(OptaImportCommandTest, anythingButTwoFilesIsRefusedAfterTheColoursAreStored)
{
    // One path, then three. The third file does not exist, yet the message is still the one about
    // the number of files.
    for (const QStringList& paths : { QStringList { feeds().front() }, feeds() << QStringLiteral("/nowhere.xml") }) {
        alerts.clear();
        ProjectWindows::ProviderImportSettings settings = chosen();
        settings.homeTeamColor.setAlpha(40);
        ImportFormats::answerProviderPanel(*ImportFormats::named("importOptaSoccer"), *project, paths, settings);
        EXPECT_EQ(alerts, QStringList { twoFiles });
    }
    // The home colour went in with alpha 40 and is stored opaque. The black fallback differs from
    // both expected colours, so a preference that was not written fails here.
    EXPECT_EQ(Preferences::getColor(QString::fromLatin1(OptaKeys::optaImportHomeTeamColor), Qt::black).rgba(),
        QColor(0, 0, 200).rgba());
    EXPECT_EQ(Preferences::getColor(QString::fromLatin1(OptaKeys::optaImportAwayPlayerColor), Qt::black).rgba(),
        QColor(100, 100, 0).rgba());
    EXPECT_EQ(rowNames(*project->timeline()), (QStringList { "Attack", "Defence" }));
}

TEST_F(OptaImportCommandTest, theFourChoicesAndTheMergeSortedByColourAndSaved)
{
    // Counting first keeps the check after the append independent of how many markers the fixture
    // starts with. Markers left behind by the cancelled import would upset it too.
    const std::size_t markers = project->timeline()->storedGlobalMarkers().size();
    // The feeds are read first, then the question.
    answers = { 3 }; // Cancel
    ProviderImports::importOptaSoccerFiles(*project, feeds(), chosen());
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }, 20000));
    EXPECT_EQ(alerts, QStringList { optaChoice });
    // The replies in answers are positions in this list: 0 replaces, 1 appends, 3 cancels.
    EXPECT_EQ(buttons.value(0), (QStringList { "Replace", "Append", "New timeline", "Cancel" }));
    EXPECT_EQ(rowNames(*project->timeline()), (QStringList { "Attack", "Defence" }));

    answers = { 1 }; // Append, in a project sorted by name
    // Starting from another order lets the later switch to colorAsc be seen as the import's doing.
    project->setSorting(TimelineSorting::nameAsc);
    ProviderImports::importOptaSoccerFiles(*project, feeds(), chosen());
    ASSERT_TRUE(waitUntil([&] { return project->timeline()->rowNamed("Rovers Pass") != nullptr; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return project->sorting() == TimelineSorting::colorAsc; }, 20000));
    Timeline& timeline = *project->timeline();
    // The fixture's two rows plus four: each event gives a row for its player and a row for its
    // team and event type.
    EXPECT_EQ(rowNames(timeline).size(), 6);
    // Highlights open 10 s before their event: 600 - 10 = 590 here, 2790 - 10 = 2780 for the goal
    // below.
    EXPECT_EQ(timeline.rowNamed("Ann Bee")->highlights().at(0)->start(), 590.0);
    EXPECT_EQ(timeline.rowNamed("United Goal")->highlights().at(0)->start(), 2780.0);
    EXPECT_EQ(timeline.rowNamed("United Goal")->color().rgb(), QColor(200, 200, 0).rgb());
    EXPECT_EQ(timeline.storedGlobalMarkers().size(), markers + 2);
    // Saved: the rows are in the timeline's file.
    EXPECT_TRUE(waitUntil([&] { return rowNamesOnDisk(QStringLiteral("Match")).contains("Rovers Pass"); }, 20000));

    answers = { 0 }; // Replace
    ProviderImports::importOptaSoccerFiles(*project, feeds(), chosen());
    // The append left six rows, so a count of four cannot be met until the replacement has taken
    // place.
    ASSERT_TRUE(waitUntil([&] { return rowNames(*project->timeline()).size() == 4; }, 20000));
    EXPECT_FALSE(rowNames(*project->timeline()).contains("Attack"));
}

// The events feed of another match, known by its number or, without one, by players the match feed does not hold:
// said so, and no question that could replace the timeline.
TEST_F(OptaImportCommandTest, aFeedOfAnotherMatchLeavesTheTimelineAsItWas)
{
    const std::size_t markers = project->timeline()->storedGlobalMarkers().size();
    // Without an id on the game there is no number to compare. Player 15 then gives the mismatch
    // away, as the match feed holds 5 and 6.
    const QByteArray otherPlayers = R"(<Games><Game home_team_id="3" away_team_id="4">
  <Event type_id="1" period_id="1" min="10" sec="0" player_id="15"/></Game></Games>)";
    // Both cases write their files before the loop starts, so the second events feed has a name of
    // its own, other.xml.
    const std::pair<QStringList, QString> cases[] = {
        { feeds("8"), OptaXMLParser::otherMatchFailure(8, 7) },
        { { writeImport(QStringLiteral("other.xml"), otherPlayers), writeImport(QStringLiteral("match.xml"), match) },
            OptaXMLParser::otherPlayersFailure() },
    };
    for (const auto& [paths, message] : cases) {
        alerts.clear();
        answers = { 0 }; // Replace, were it asked
        ProviderImports::importOptaSoccerFiles(*project, paths, chosen());
        ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }, 20000));
        // The wait above ends at the first message. This extra time lets a question that follows
        // it arrive, which would add a second entry to alerts.
        spinEventLoop(100);
        EXPECT_EQ(alerts, QStringList { message });
        EXPECT_EQ(rowNames(*project->timeline()), (QStringList { "Attack", "Defence" }));
        EXPECT_EQ(project->timeline()->storedGlobalMarkers().size(), markers);
    }
}

// As the analyst meets it: File ▸ Import ▸ Opta soccer…, both feeds chosen in the panel, the second half at
// 00:45:30.500.
TEST_F(OptaImportCommandTest, thePanelTakesBothFeedsAndItsSettings)
{
    const QStringList paths = feeds();
    // With an empty timeline there is nothing to keep or override and the question is not put, so
    // no answer is set and alerts must stay empty.
    project->timeline()->removeAll();
    ImportFormats::choose(*ImportFormats::named("importOptaSoccer"), *project);
    QFileDialog* panel = shownProviderImportPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), "Choose the Opta Soccer XML files (match and events) to import as the timeline.");
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
    auto* view = panel->findChild<ProviderImportSettingsView*>();
    ASSERT_NE(view, nullptr);
    // 45 min 30.5 s is 2730.5 s. The goal at 46:30 is 90 s past 45:00, so it lands at 2820.5 s and
    // its highlight opens 10 s earlier, at 2810.5.
    for (const auto& [name, value] : QList<std::pair<const char*, int>> {
             { "secondHalfMinutes", 45 }, { "secondHalfSeconds", 30 }, { "secondHalfMilliseconds", 500 } })
        view->findChild<QSpinBox*>(QString::fromLatin1(name))->setValue(value);
    // The names selected next are relative, so the directory has to be set first.
    panel->setDirectory(folder.path());
    panel->selectFile(QStringLiteral("\"events.xml\" \"match.xml\""));
    // Runs only when the variable names a directory; the pause gives the panel time to paint
    // before it is grabbed.
    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        spinEventLoop(300);
        QDir().mkpath(shots);
        EXPECT_TRUE(panel->grab().save(QDir(shots).filePath(QStringLiteral("opta-import.png"))));
    }
    panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
    ASSERT_TRUE(waitUntil([&] { return project->timeline()->rowNamed("Cy Dee") != nullptr; }, 20000));
    // 46:30 in a second half that starts at 2730.5 s of the video.
    EXPECT_EQ(project->timeline()->rowNamed("Cy Dee")->highlights().at(0)->start(), 2780.0 + 30.5);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
}

} // namespace
