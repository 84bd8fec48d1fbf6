/*
 * Drives the SciSports and HawkEye import commands against a small project whose timeline starts
 * with the rows Attack and Defence. A test queues button indexes in answers, starts an import on a
 * file written for it, and then compares the recorded alerts, button captions, rows and highlight
 * times. SciSports results are awaited, whereas the HawkEye question and refusals are expected as
 * soon as the call returns. Alerts accumulate across imports, so a test clears them or counts on
 * the earlier ones. The last test goes through the file panel and its settings view instead of
 * passing the settings in.
 */
#include "tests/imports/ImportCommandsFixture.h"

#include "project/ImportFormats.h"
#include "project/ProviderImports.h"
#include "project/TimelineSorting.h"
#include "project/ui/ProviderImportPanel.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "widgets/ColorWell.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace importtest;

namespace {

using SciSportsKeys = PreferenceIdentifier::Timeline::Import::SciSports;

// The alerts are compared with the whole text. This question offers a new timeline, which the
// HawkEye one does not, so Cancel is answer 3 here and answer 2 there.
const QString sciSportsChoice
    = QStringLiteral("Do you want to keep the current timeline and append, override the "
                     "timeline with the data or create a new timeline for the SciSports Events.");
const QString hawkEyeChoice = QStringLiteral("Do you want to keep the current timeline and append or override the "
                                             "timeline with the data in the HawkEye JSON file.");

// Two teams of one player, each with one shot in the first half at 10 s.
const QByteArray sciSportsMatch = R"({"teams": [
    {"name": "Home", "players": [{"name": "Ann", "events": [{"periodId": 1, "timeSeconds": 10, "eventType": 7,
        "eventName": "SHOT", "outcomeId": 1, "outcomeName": "GOAL"}]}]},
    {"name": "Away", "players": [{"name": "Bo", "events": [{"periodId": 2, "timeSeconds": 10, "eventType": 7,
        "eventName": "SHOT", "outcomeId": 1, "outcomeName": "SAVED"}]}]}]})";

// Finds the window by object name among the top-level widgets, so the test needs no pointer to it.
bool progressWindowVisible()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A closed window can stay in the list until it is deleted, so its visibility counts as
        // well as its name.
        if (widget->objectName() == QStringLiteral("ProgressWindow") && widget->isVisible())
            return true;
    }
    return false;
}

struct ProviderImportCommandsTest : ImportCommandsFixture {
    // Gives each side one hue in two shades, blue for home and yellow for away, so that sorting by
    // colour keeps a side's team row and player row together. The halves start at 30 s and at
    // 2730.5 s, which the expected highlight times build on.
    ProjectWindows::ProviderImportSettings settings()
    {
        ProjectWindows::ProviderImportSettings chosen;
        chosen.homeTeamColor = QColor(0, 0, 200);
        chosen.awayTeamColor = QColor(200, 200, 0);
        chosen.homePlayerColor = QColor(0, 0, 100);
        chosen.awayPlayerColor = QColor(100, 100, 0);
        chosen.firstHalfStart = ProviderImportSettingsView::seconds(0, 0, 30, 0);
        chosen.secondHalfStart = ProviderImportSettingsView::seconds(0, 45, 30, 500);
        return chosen;
    }
};

} // namespace

TEST_F(ProviderImportCommandsTest, thePanelsColoursAreStoredOpaqueAndAMissingFileIsNamed)
{
    // 45 * 60 + 30 + 500 / 1000 = 2730.5, so the four arguments are hours, minutes, seconds and
    // milliseconds.
    EXPECT_EQ(ProviderImportSettingsView::seconds(0, 45, 30, 500), 2730.5);
    ProjectWindows::ProviderImportSettings chosen = settings();
    // Both colours are made translucent, one given as RGB and one as HSV, to show that the alpha
    // is dropped on storing whichever way the colour was built.
    chosen.homeTeamColor.setAlpha(80);
    chosen.awayPlayerColor = QColor::fromHsvF(0.5, 1, 1, 0.2);
    // The empty path stands for a panel confirmed without a file. The colours are still stored,
    // although the import itself ends with the message.
    ImportFormats::answerProviderPanel(*ImportFormats::named("importSciSportsEvents"), *project, {}, chosen);
    EXPECT_EQ(alerts, QStringList { "You need to select a SciSports Events file in JSON format" });
    // The black passed along differs from both expected colours, so it could not pass for a stored
    // value.
    const QColor home
        = Preferences::getColor(QString::fromLatin1(SciSportsKeys::SciSportsImportHomeTeamColor), Qt::black);
    EXPECT_EQ(home.rgba(), QColor(0, 0, 200).rgba());
    const QColor awayPlayer
        = Preferences::getColor(QString::fromLatin1(SciSportsKeys::SciSportsImportAwayPlayerColor), Qt::black);
    EXPECT_EQ(awayPlayer.alpha(), 255);
    EXPECT_EQ(awayPlayer.rgb(), QColor::fromHsvF(0.5, 1, 1).rgb());
    // Without a file the timeline keeps its rows.
    EXPECT_EQ(rowNames(*project->timeline()), (QStringList { "Attack", "Defence" }));
}

TEST_F(ProviderImportCommandsTest, sciSportsEventsReplaceTheTimelineSortedByColour)
{
    const QString path = writeImport(QStringLiteral("events.json"), sciSportsMatch);
    // Read first, then asked, with the progress window gone.
    answers = { 3 }; // Cancel
    ProviderImports::importSciSportsFile(*project, path, settings());
    // The question appears only after the file has been read, so its alert has to be awaited.
    // ASSERT ends the test here, since the checks below mean nothing without it.
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }, 20000));
    EXPECT_EQ(alerts, QStringList { sciSportsChoice });
    EXPECT_EQ(buttons.value(0), (QStringList { "Replace", "Append", "New timeline", "Cancel" }));
    EXPECT_FALSE(progressWindowVisible());
    // Cancel leaves the rows as they were, although the file has already been read by then.
    EXPECT_EQ(rowNames(*project->timeline()), (QStringList { "Attack", "Defence" }));

    answers = { 0 }; // Replace
    // Manual sorting is set first so that the wait below can only be met by the import switching
    // to colorAsc.
    project->setSorting(TimelineSorting::manual);
    ProviderImports::importSciSportsFile(*project, path, settings());
    ASSERT_TRUE(waitUntil([&] { return project->sorting() == TimelineSorting::colorAsc; }, 20000));
    Timeline& timeline = *project->timeline();
    // By hue: the blue rows of the home side, then the yellow ones of the away side.
    QStringList names = rowNames(timeline);
    // Four rows are expected, one for each team's shots and one for each player. The size must
    // hold before the iterators below step two places in.
    ASSERT_EQ(names.size(), 4);
    // Yellow has hue 60 and blue hue 240, so the away rows come first in ascending order. The two
    // rows of a side share a hue, so each pair is compared as a set and its inner order is left
    // open.
    EXPECT_EQ(QSet<QString>(names.begin(), names.begin() + 2), (QSet<QString> { "Away - Shot", "Bo" }));
    EXPECT_EQ(QSet<QString>(names.begin() + 2, names.end()), (QSet<QString> { "Home - Shot", "Ann" }));
    const auto ann = timeline.rowNamed("Ann")->highlights();
    ASSERT_EQ(ann.size(), 1u);
    // Ann's shot is 10 s into a half that starts at 30 s, which is 40 s, and the highlight reaches
    // 4 s to either side: 36 to 44.
    EXPECT_EQ(ann[0]->start(), 36.0);
    EXPECT_EQ(ann[0]->end(), 44.0);
    // Bo's event has periodId 2, so the second half's start applies: 2730.5 + 10 - 4 = 2736.5.
    EXPECT_EQ(timeline.rowNamed("Bo")->highlights().at(0)->start(), 2736.5);
    EXPECT_EQ(timeline.rowNamed("Bo")->color().rgb(), QColor(100, 100, 0).rgb());
    // The window may close a little after the sorting has changed, so this is awaited too.
    EXPECT_TRUE(waitUntil([] { return !progressWindowVisible(); }));
    // One question for each of the two imports, and no further message.
    EXPECT_EQ(alerts.size(), 2);
}

TEST_F(ProviderImportCommandsTest, sciSportsFilesWithoutDataOrOfAnotherShapeEndWithTheirMessage)
{
    // Emptied first, so that the last check can show that neither file added a row.
    project->timeline()->removeAll();
    // A list is well-formed JSON but has no teams, which counts as a file without data. The next
    // file does have teams, but as an object instead of a list, and gets the message about the
    // format.
    ProviderImports::importSciSportsFile(*project, writeImport(QStringLiteral("list.json"), "[]"), settings());
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }, 20000));
    EXPECT_EQ(alerts,
        QStringList { "There was no timeline data found in the import file. Please check the JSON file "
                      "and try again!" });
    // A failed import has to take its progress window down as well.
    EXPECT_TRUE(waitUntil([] { return !progressWindowVisible(); }));

    // Without this the wait below would be met at once by the first file's message.
    alerts.clear();
    ProviderImports::importSciSportsFile(
        *project, writeImport(QStringLiteral("other.json"), R"({"teams": {"name": "x"}})"), settings());
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }, 20000));
    EXPECT_EQ(alerts, QStringList { "The JSON does not seem to be a valid SciSports Event data file." });
    EXPECT_TRUE(waitUntil([] { return !progressWindowVisible(); }));
    EXPECT_TRUE(project->timeline()->storedRows().empty());
}

TEST_F(ProviderImportCommandsTest, hawkEyeAsksReplaceAppendOrCancel)
{
    // The event lies 60000 ms after the time tagged for period 1. It is not marked as deleted and
    // has a type, which becomes the row's name.
    const QString path = writeImport(QStringLiteral("var.json"),
        R"({"exportVersion": "1", "name": "Match", "tags": {"bookmark_group_match_time_1": "1000000",
            "bookmark_group_match_time_2": "4000000"}, "childEvents": [
            {"event": {"timestamp": 1060000, "deleted": false}, "tags": {"type": "Offside", "bookmark_period": 1}}]})");
    answers = { 2 }; // Cancel
    ProviderImports::importHawkEyeFile(*project, path);
    // There is no wait before this check: the HawkEye file is read and the question asked within
    // the call. Only the merge after an answer is awaited below.
    EXPECT_EQ(alerts, QStringList { hawkEyeChoice });
    EXPECT_EQ(buttons.value(0), (QStringList { "Replace", "Append", "Cancel" }));
    EXPECT_EQ(rowNames(*project->timeline()), (QStringList { "Attack", "Defence" }));

    answers = { 1 }; // Append
    ProviderImports::importHawkEyeFile(*project, path);
    ASSERT_TRUE(waitUntil([&] { return rowNames(*project->timeline()).contains("Offside"); }, 20000));
    // Appending keeps Attack and Defence and adds the one new row.
    EXPECT_EQ(rowNames(*project->timeline()).size(), 3);
    const auto offside = project->timeline()->rowNamed("Offside");
    // The file gives no colour, and the row comes out white.
    EXPECT_EQ(offside->color().rgb(), QColor(Qt::white).rgb());
    // 1060000 - 1000000 is 60 s into the period, and the highlight opens 10 s earlier, at 50.
    EXPECT_EQ(offside->highlights().at(0)->start(), 50.0);

    answers = { 0 }; // Replace
    ProviderImports::importHawkEyeFile(*project, path);
    // The wait compares the whole list, because Offside alone was already there from the append;
    // only the loss of the other two rows shows the replacement.
    ASSERT_TRUE(waitUntil([&] { return rowNames(*project->timeline()) == QStringList { "Offside" }; }, 20000));

    alerts.clear();
    ProviderImports::importHawkEyeFile(*project, writeImport(QStringLiteral("list.json"), "[]"));
    // A list at the root is refused as invalid here, while the SciSports import reports the same
    // bytes as holding no timeline data.
    EXPECT_EQ(alerts, QStringList { "Invalid JSON file." });

    // A well-formed export without a usable event is refused before the question.
    alerts.clear();
    // This differs from the first file only in the deleted flag, so the flag alone leaves the
    // import without an event.
    ProviderImports::importHawkEyeFile(*project,
        writeImport(QStringLiteral("empty.json"),
            R"({"exportVersion": "1", "name": "Match", "tags": {"bookmark_group_match_time_1": "1000000",
                "bookmark_group_match_time_2": "4000000"}, "childEvents": [
                {"event": {"timestamp": 1060000, "deleted": true}, "tags": {"type": "Offside", "bookmark_period": 1}}]})"));
    EXPECT_EQ(alerts, QStringList { "The HawkEye JSON file holds no event to import." });
    EXPECT_EQ(rowNames(*project->timeline()), QStringList { "Offside" });
}

// The command as the analyst meets it: the open panel with the settings view, the second half set to start at
// 00:45:30.500, the file chosen and opened.
TEST_F(ProviderImportCommandsTest, thePanelsSettingsViewFeedsTheImport)
{
    const QString path = writeImport(QStringLiteral("events.json"), sciSportsMatch);
    // With an empty timeline the import runs without a question, so no answers are queued in this
    // test.
    project->timeline()->removeAll();
    ImportFormats::choose(*ImportFormats::named("importSciSportsEvents"), *project);
    QFileDialog* panel = shownProviderImportPanel();
    // The panel is used through its pointer from here on, so a missing one must end the test.
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), "Choose a SciSports Event Timeline JSON.");
    auto* view = panel->findChild<ProviderImportSettingsView*>();
    ASSERT_NE(view, nullptr);
    // Only the second half is set. The first half keeps its zeros, which is why Ann's highlight
    // starts at 6 below.
    const QList<std::pair<const char*, int>> fields { { "secondHalfHours", 0 }, { "secondHalfMinutes", 45 },
        { "secondHalfSeconds", 30 }, { "secondHalfMilliseconds", 500 } };
    // The spin boxes are found by object name, so renaming one in the view breaks this test; the
    // streamed name tells which one was missing.
    for (const auto& [name, value] : fields) {
        auto* field = view->findChild<QSpinBox*>(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr) << name;
        field->setValue(value);
    }
    EXPECT_EQ(view->findChild<QSpinBox*>(QStringLiteral("secondHalfMinutes"))->text(), "45");
    // The fields show two digits, so a zero reads as 00.
    EXPECT_EQ(view->findChild<QSpinBox*>(QStringLiteral("firstHalfHours"))->text(), "00");
    auto* homeTeam = view->findChild<ColorWell*>(QStringLiteral("homeTeamColor"));
    ASSERT_NE(homeTeam, nullptr);
    // The alpha of 40 must not survive: the stored colour is expected with 255.
    homeTeam->setColor(QColor(10, 20, 30, 40));
    panel->selectFile(path);
    // The picture is taken only when the environment variable names a folder; a normal run skips
    // this block.
    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        // Lets the event loop run so that the panel has been laid out and painted before it is
        // grabbed.
        spinEventLoop(300);
        QDir().mkpath(shots);
        EXPECT_TRUE(panel->grab().save(QDir(shots).filePath(QStringLiteral("scisports-import.png"))));
    }
    // A button box can only be found inside Qt's own file dialog. A native dialog has no such
    // child widget, and this lookup would return null.
    auto* panelButtons = panel->findChild<QDialogButtonBox*>();
    ASSERT_NE(panelButtons, nullptr);
    panelButtons->button(QDialogButtonBox::Open)->click();

    // The import ends some time after the click. Bo's row serves as the sign, since the timeline
    // was empty before.
    ASSERT_TRUE(waitUntil([&] { return project->timeline()->rowNamed("Bo") != nullptr; }, 20000));
    EXPECT_EQ(project->timeline()->rowNamed("Bo")->highlights().at(0)->start(), 2736.5);
    // The first half starts at 0, so 10 - 4 = 6.
    EXPECT_EQ(project->timeline()->rowNamed("Ann")->highlights().at(0)->start(), 6.0);
    const QColor stored
        = Preferences::getColor(QString::fromLatin1(SciSportsKeys::SciSportsImportHomeTeamColor), Qt::black);
    EXPECT_EQ(stored.rgba(), qRgba(10, 20, 30, 255));
    // The colour picked in the view reaches the team's row as well as the preferences.
    EXPECT_EQ(project->timeline()->rowNamed("Home - Shot")->color().rgb(), qRgb(10, 20, 30));
}
