/*
 * Drives XML, provider and CSV imports through the menus and dialogs a user meets, then compares
 * alert texts, button titles and timeline content with exact expectations. The fixture's responder
 * stores what an alert says in `alerts` and `buttons` and presses the button numbered `answer`, so
 * a test sets `answer` before it starts an import. Imports finish from the event loop: a test
 * waits for an alert or a row, and where late alerts matter spins a little longer before it
 * compares. The two lists keep growing until a test clears them, which it must do before it waits
 * again.
 */
#include "tests/app/TimelineImportWindow.h"

#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"

#include <QDialogButtonBox>

#include <gtest/gtest.h>

using namespace timelineimport;

namespace {

// The provider panel of a command of File ▸ Import with `names` of the test's folder chosen and opened.
void importThroughTheProviderPanel(
    QMainWindow* window, const char* command, const QTemporaryDir& folder, const QString& names)
{
    // The panel may show some time after the trigger, hence the wait. A failed ASSERT here returns
    // from this helper but not from the test that called it.
    window->findChild<QAction*>(QString::fromLatin1(command))->trigger();
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = visiblePanelNamed("providerImportPanel")) != nullptr; }));
    // The directory comes first, as the names are relative to it. Several files go in as one
    // string of quoted names, such as "events.xml" "match.xml" for the Opta pair.
    panel->setDirectory(folder.path());
    panel->selectFile(names);
    panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
}

// Sorting makes the comparison independent of row and highlight order. The order is that of text,
// not of time: "Attack 10.000" comes before "Attack 2.300", and expected lists must be written
// that way.
QStringList sortedContent(const Timeline& timeline)
{
    QStringList content = timelineContent(timeline);
    content.sort();
    return content;
}

// Keeps the stored order, so a comparison with a list checks the order of the markers too.
QStringList markerNames(const Timeline& timeline)
{
    QStringList names;
    for (const auto& marker : timeline.storedGlobalMarkers())
        names << marker->name;
    return names;
}

// Alerts answered with `answer`, or with their last button when they have fewer (the Ok of a message).
struct ImportedValuesEndToEnd : TimelineImportEndToEnd {
    void SetUp() override
    {
        TimelineImportEndToEnd::SetUp();
        // Installed after the base set-up, so that this responder is the one in place when the
        // test body starts.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts << alert.text();
            buttons << alertButtonTitles(alert);
            failIfLeftOpen(alert);
            // With `answer` 1, a question of several buttons gets its second one, while a message
            // with Ok alone gives min(1, 0) = 0. One value of `answer` thus serves an import that
            // asks first and reports afterwards.
            const int index = std::min(answer, int(alert.alertButtons().size()) - 1);
            // The press waits for the event loop, after the responder has returned. The alert is
            // also the timer's context object, so the call is dropped if the alert is destroyed
            // first and the captured reference is not used after that.
            QTimer::singleShot(0, &alert, [&alert, index] { alert.pressButton(index); });
        });
    }
    // The length the imports check times against, in the tenths their refusals give.
    QString videoLength() const
    {
        // The longer of the two lengths counts. Rounding keeps one decimal: 12.34 becomes 123.4,
        // then 123, then 12.3, and a whole 12 is written "12" without a decimal.
        const double length = std::max(document->angles()->duration(), document->mainVideo()->maxVideoTime());
        return QString::number(std::round(length * 10) / 10);
    }
    // Twenty highlights on "Attack".
    QStringList fillTimeline()
    {
        // The highlights run 0 to 0.5, 1 to 1.5 and so on up to 19 to 19.5. The state returned is
        // taken after the last one is added, so a test can compare against it later.
        Timeline& timeline = *document->timeline();
        auto attack = timeline.addRow(QStringLiteral("Attack"), QColor(220, 60, 60), false);
        for (int each = 0; each < 20; ++each)
            attack->addHighlight(std::make_shared<Highlight>(attack, each, each + 0.5), { .plain = true });
        return timelineState(timeline);
    }
};

} // namespace

// Global markers none of which the video can hold (far past its end, at 1e300 s, or at no readable time) are refused
// before any question, with Replace the answer to every question, and the timeline stays as it was; in a file that
// places something, the markers the video cannot hold are left out and counted.
TEST_F(ImportedValuesEndToEnd, globalMarkersTheVideoCannotHoldAreRefusedBeforeAnyQuestion)
{
    Timeline& timeline = *document->timeline();
    const QStringList before = fillTimeline();
    // The count of 2 is part of the text, so both files below must hold exactly two markers. The
    // second file also relies on the test video being shorter than 2700 s.
    const QString refusal
        = QStringLiteral("None of the 2 global markers has a time the %1-s video can hold. Nothing was imported.")
              .arg(videoLength());
    // Were a Replace question to appear, this would press Replace, and the twenty highlights would
    // be at stake in the comparison with `before`. For the refusal itself, 0 is its Ok button.
    answer = 0;
    // The first file has a finite but huge time and an infinite one; the second has ordinary times
    // that merely lie past the end of the video. Both must end in the same refusal.
    for (const QByteArray& markers : {
             QByteArray("<global><text>Far</text><time>1e300</time></global>"
                        "<global><text>Endless</text><time>inf</time></global>"),
             QByteArray("<global><text>Half time</text><time>2700</time></global>"
                        "<global><text>Second half</text><time>3000</time></global>"),
         }) {
        SCOPED_TRACE(markers.toStdString());
        // Without clearing, the second round would find the first round's refusal and its wait
        // would end at once.
        alerts.clear();
        buttons.clear();
        importXMLThroughTheMenu(window(),
            writeFile(folder, QStringLiteral("markers.xml"),
                "<file><ALL_INSTANCES/><ROWS/><GLOBAL>" + markers + "</GLOBAL></file>"));
        ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
        // The wait ends at the first alert, whose button is pressed from the event loop. The extra
        // time closes it and lets an unwanted second alert show up in the exact comparison below.
        spinEventLoop(200);
        EXPECT_EQ(alerts, QStringList { refusal });
        EXPECT_EQ(buttons, QList<QStringList> { { "Ok" } }) << "no Replace question";
        EXPECT_EQ(timelineState(timeline), before);
        EXPECT_TRUE(timeline.storedGlobalMarkers().empty());
    }

    alerts.clear();
    buttons.clear();
    answer = 1; // Append
    importXMLThroughTheMenu(window(),
        writeFile(folder, QStringLiteral("match.xml"),
            "<file><ALL_INSTANCES><instance><code>Corner</code><start>1</start><end>3</end></instance></ALL_INSTANCES>"
            "<ROWS/><GLOBAL><global><text>Kick-off</text><time>0.5</time></global>"
            "<global><text>Half time</text><time>2700</time></global></GLOBAL></file>"));
    // The first alert is the question, answered with Append; the second is the message, whose
    // single button is reached through the clamped index. Of the two markers, 0.5 s fits the video
    // and 2700 s does not, hence the count of 1.
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 2; })) << alerts.join('\n').toStdString();
    EXPECT_EQ(alerts.value(1), QStringLiteral("1 global markers with impossible times were skipped."));
    EXPECT_EQ(markerNames(timeline), QStringList { "Kick-off" });
    // Appending may add entries after the old ones, so the comparison covers the leading
    // `before.size()` entries, which must be unchanged.
    EXPECT_EQ(timelineState(timeline).mid(0, before.size()), before);
    EXPECT_TRUE(timeline.rowNamed(QStringLiteral("Corner")));
}

// What each provider's import leaves out for its time is counted in its message, its neighbours imported; an Opta
// pair of one match whose events are all unusable is refused with why each was left out.
TEST_F(ImportedValuesEndToEnd, everyProviderCountsWhatItLeavesOutForItsTime)
{
    Timeline& timeline = *document->timeline();
    answer = 0;
    // A missing row counts as 0 highlights, so an import that made no row fails the comparison
    // instead of dereferencing null.
    const auto highlightsOf = [&](const char* row) {
        const auto found = timeline.rowNamed(QString::fromLatin1(row));
        return found ? found->highlights().size() : 0u;
    };

    // The two shots differ in their time alone: 9 s and 1e17 s. One highlight in the row and a
    // count of 1 in the message together show that the bad shot did not take its neighbour with
    // it.
    writeFile(folder, QStringLiteral("scisports.json"),
        R"({"teams": [{"name": "Home", "players": [{"name": "Bo", "events": [
            {"periodId": 1, "timeSeconds": 9, "eventType": 7, "eventName": "SHOT", "outcomeId": 1, "outcomeName": "GOAL"},
            {"periodId": 1, "timeSeconds": 1e17, "eventType": 7, "eventName": "SHOT", "outcomeId": 1,
             "outcomeName": "GOAL"}]}]}]})");
    importThroughTheProviderPanel(window(), "importSciSportsEvents", folder, QStringLiteral("scisports.json"));
    // Waits for this very text and not for the first alert, as a question may come before it.
    ASSERT_TRUE(waitUntil([&] { return alerts.contains("1 events with impossible times were skipped."); }, 20000))
        << alerts.join('\n').toStdString();
    EXPECT_EQ(highlightsOf("Home - Shot"), 1u);

    // The next import must produce the same sentence as the last one. Were the old alert left in
    // the list, the wait would succeed before the new import had reported anything.
    alerts.clear();
    // The first timestamp, 1020000, lies between the two bookmark times of 1000000 and 4000000;
    // the second, 1e20, is far beyond both.
    importThroughTheMenu(window(), "hawkEyeImportVAR",
        writeFile(folder, QStringLiteral("var.json"),
            R"({"exportVersion": "1", "name": "Match", "tags": {"bookmark_group_match_time_1": "1000000",
                "bookmark_group_match_time_2": "4000000"}, "childEvents": [
                {"event": {"timestamp": 1020000, "deleted": false}, "tags": {"type": "Offside", "bookmark_period": 1}},
                {"event": {"timestamp": 1e20, "deleted": false}, "tags": {"type": "Offside", "bookmark_period": 1}}
                ]})"));
    ASSERT_TRUE(waitUntil([&] { return alerts.contains("1 events with impossible times were skipped."); }, 20000))
        << alerts.join('\n').toStdString();
    EXPECT_EQ(highlightsOf("Offside"), 1u);

    // The match file turns numbers into names: `player_id` 5 in the events is `p5` here, a player
    // of Rovers, so a pass by that player lands on the row "Rovers Pass".
    const QByteArray match = R"(<SoccerFeed><SoccerDocument uID="f7">
      <Team uID="t1"><Name>Rovers</Name><Player uID="p5" Position="M"><First>Ann</First><Last>Bee</Last></Player></Team>
      <Team uID="t2"><Name>United</Name><Player uID="p6" Position="F"><First>Cy</First><Last>Dee</Last></Player></Team>
    </SoccerDocument></SoccerFeed>)";
    writeFile(folder, QStringLiteral("match.xml"), match);
    // Overwrites events.xml on each call. Its game 7 with teams 1 and 2 has to agree with `f7`,
    // `t1` and `t2` of the match file for the two to be a pair.
    const auto events = [&](const QByteArray& list) {
        writeFile(folder, QStringLiteral("events.xml"),
            R"(<Games><Game id="7" home_team_id="1" away_team_id="2">)" + list + "</Game></Games>");
    };
    alerts.clear();
    // Minutes become seconds before the limit applies: 1e15 min is 6e16 s, past 2^53 (about
    // 9.007e15), although the number 1e15 itself is below it.
    events(R"(<Event type_id="1" period_id="1" min="10" sec="0" player_id="5"/>
              <Event type_id="1" period_id="1" min="1e15" sec="0" player_id="5"/>)");
    importThroughTheProviderPanel(window(), "importOptaSoccer", folder, QStringLiteral("\"events.xml\" \"match.xml\""));
    const QString distant = QStringLiteral("1 event of “events.xml” (of 2) was left out: 1 at a time further from 0 "
                                           "than a timeline holds (2^53 s).");
    ASSERT_TRUE(waitUntil([&] { return alerts.contains(distant); }, 20000)) << alerts.join('\n').toStdString();
    EXPECT_EQ(highlightsOf("Rovers Pass"), 1u);

    alerts.clear();
    // Taken after the import above, so the refusal must also leave the highlight on "Rovers Pass"
    // alone.
    const QStringList before = timelineState(timeline);
    // One event for each reason in the message: type 43, the unknown player 99, no `sec`, and a
    // time that overflows. 1e308 min times 60 exceeds the largest double (about 1.8e308) and
    // becomes infinite, so it is reported as not finite instead of too distant. The message lists
    // reasons in its own order, not that of the file.
    events(R"(<Event type_id="43" period_id="1" min="1" sec="0" player_id="5"/>
              <Event type_id="1" period_id="1" min="2" sec="0" player_id="99"/>
              <Event type_id="1" period_id="1" min="3" player_id="5"/>
              <Event type_id="1" period_id="1" min="1e308" sec="0" player_id="6"/>)");
    importThroughTheProviderPanel(window(), "importOptaSoccer", folder, QStringLiteral("\"events.xml\" \"match.xml\""));
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }, 20000));
    spinEventLoop(200);
    EXPECT_EQ(alerts,
        QStringList { "The events file holds no event to import. Nothing was imported.\n\n4 events of “events.xml” (of "
                      "4) were left out: 1 of type 43, a type without a name; 1 without its type, minute, second or "
                      "player; 1 of players the match file does not name; 1 at a time that is not a finite number." });
    EXPECT_EQ(timelineState(timeline), before);
}

namespace {

// A highlight as the report's import gives it back.
struct ReportLine {
    QString row;
    double start;
    double end;
    QString comment;
    // Compared as a list, so the order in which the events were added has to survive as well.
    QStringList events;
};

} // namespace

// The Highlight Report, whose comments are ten steps joined by "; " (more semicolons than the file has commas) or by
// tabs, and whose event names hold commas and quotes, imports back through the CSV import window field for field,
// times to the millisecond.
TEST_F(ImportedValuesEndToEnd, theHighlightReportImportsBackFieldForField)
{
    Timeline& timeline = *document->timeline();
    // 3599.9996 rounds up to the full hour, and 86399.999 is the last millisecond of a day. The
    // first four spans go to Attack and the rest to Press, with starts ascending in both groups,
    // so reading back row by row gives the order of `lines`.
    const QList<std::pair<double, double>> spans { { 2.3, 5.5 }, { 10, 12.25 }, { 3599.9996, 3600.2 },
        { 7200.125, 7205 }, { 20, 25 }, { 3600.2, 3700 }, { 50000.5, 50010 }, { 86390, 86399.999 } };
    for (const QString& joiner : { QStringLiteral("; "), QStringLiteral("\t") }) {
        SCOPED_TRACE(joiner == QStringLiteral("\t") ? "tabs" : "semicolons");
        // The second round must start empty, or the report would hold the first round's highlights
        // too.
        timeline.removeAll();
        auto attack = timeline.addRow(QStringLiteral("Attack"), QColor(220, 60, 60), false);
        auto press = timeline.addRow(QStringLiteral("Press"), QColor(40, 60, 200), false);
        QList<ReportLine> lines;
        for (qsizetype index = 0; index < spans.size(); ++index) {
            QStringList steps;
            // Ten steps give nine joiners in a comment, so separators inside the comments
            // outnumber those a simple count would expect.
            for (int step = 1; step <= 10; ++step)
                steps << QStringLiteral("step %1 of line %2").arg(step).arg(index);
            const auto& row = index < 4 ? attack : press;
            // The names test both levels of the Events field: a comma inside a name must not split
            // it, and the quotes around "Tight" must come back as part of the name.
            lines.append({ row->name(), spans[index].first, spans[index].second, steps.join(joiner),
                { QStringLiteral("Long, pass %1").arg(index), QStringLiteral("Shot"),
                    QStringLiteral("\"Tight\", wide") } });
            auto added = row->addHighlight(
                std::make_shared<Highlight>(row, spans[index].first, spans[index].second), { .plain = true });
            added->storeComment(lines.back().comment);
            for (const QString& name : lines.back().events)
                added->addEvent(name);
        }
        const QString path = folder.filePath(QStringLiteral("highlights.csv"));
        // Both rounds use the same path. With the old report gone, a save that writes nothing
        // cannot pass by importing the earlier file.
        QFile::remove(path);
        saveHighlightReport(window(), path);

        alerts.clear();
        buttons.clear();
        answer = 0; // Replace
        importCSVByItsHeaders(window(), *document, path);
        ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
        spinEventLoop(200);
        EXPECT_EQ(alerts.size(), 1) << "nothing skipped or folded: " << alerts.join('\n').toStdString();
        ASSERT_EQ(buttons.value(0).value(0), QStringLiteral("Replace"));

        QList<ReportLine> back;
        for (const auto& row : timeline.storedRows())
            for (const auto& highlight : row->highlights()) {
                QStringList events;
                for (const auto& event : highlight->events())
                    events << event->name();
                back.append({ row->name(), highlight->start(), highlight->end(),
                    highlight->comment().value_or(QString()), events });
            }
        // Replace has to clear the eight originals; had the import appended, sixteen would be
        // found.
        ASSERT_EQ(back.size(), lines.size());
        for (qsizetype index = 0; index < lines.size(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(back[index].row, lines[index].row);
            // The report keeps milliseconds, so the original is rounded the same way: 3599.9996
            // becomes 3600.000. The tolerance merely absorbs floating-point error.
            EXPECT_NEAR(back[index].start, std::round(lines[index].start * 1000) / 1000, 1e-6);
            EXPECT_NEAR(back[index].end, std::round(lines[index].end * 1000) / 1000, 1e-6);
            EXPECT_EQ(back[index].comment, lines[index].comment);
            EXPECT_EQ(back[index].events, lines[index].events);
        }
    }
}

// A CSV file of another program, quoted only where a field needs it (as Python's csv module writes it), whose
// comments hold more semicolons than the file has commas, imports every line; its events are a plain comma list.
TEST_F(ImportedValuesEndToEnd, aCsvQuotedOnlyWhereNeededWithSemicolonsInItsCommentsImportsEveryLine)
{
    Timeline& timeline = *document->timeline();
    answer = 0;
    // A line has nine semicolons in its comment against four separating commas, so counting
    // characters would pick the wrong separator. Here "Pass,Shot" is two events, the empty last
    // field means none, and doubled quotes stand for one quote character.
    importCSVByItsHeaders(window(), *document,
        writeFile(folder, QStringLiteral("python.csv"),
            "Name,Start time,End time,Comment,Events\r\n"
            "Attack,2.3,5.5,receive; turn; pass; run; cross; head; save; corner; clear; counter,\"Pass,Shot\"\r\n"
            "Attack,10,12,\"Wide, then; back; in; out; up; down; left; right; over\",Cross\r\n"
            "Press,3599.9996,3600.2,a;b;c;d;e;f;g;h;i;j,\r\n"
            "Press,86390,86399.999,\"say \"\"hi\"\"; then; go; on; and; on; and; on\",Tackle\r\n"));
    // A successful import shows no alert here, so the wait is for the row of the last lines. The
    // spin after it gives an unexpected alert time to appear.
    ASSERT_TRUE(waitUntil([&] { return timeline.rowNamed(QStringLiteral("Press")) != nullptr; }));
    spinEventLoop(200);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
    EXPECT_EQ(sortedContent(timeline),
        (QStringList { "Attack 10.000-12.000 [Cross] Wide, then; back; in; out; up; down; left; right; over",
            "Attack 2.300-5.500 [Pass|Shot] receive; turn; pass; run; cross; head; save; corner; clear; counter",
            "Press 3600.000-3600.200 [] a;b;c;d;e;f;g;h;i;j",
            "Press 86390.000-86399.999 [Tackle] say \"hi\"; then; go; on; and; on; and; on" }));
}

// CSV lines with times no timeline keeps (past 2^53 s either side of 0) are refused and counted with the others
// left out; a line at 1e15 s is taken, and the project reopened after the import keeps every highlight.
TEST_F(ImportedValuesEndToEnd, csvLinesBeyondWhatATimelineKeepsAreRefusedAndCounted)
{
    answer = 0; // Ok
    importThroughTheMenu(window(), "importCSV",
        writeFile(folder, QStringLiteral("far.csv"),
            "Row,Start,End\n"
            "Near,2,3\n"
            "Far,1e20,1e20\n"
            "Far,-1e300,5\n"
            "Near,1e15,1000000000000005\n"
            "Near,7,\n"));
    importCSVStartAndEnd(*document);
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    spinEventLoop(200);
    EXPECT_EQ(alerts,
        QStringList { "These lines of the CSV file were not imported, as each needs a name, a start and an end (or a "
                      "duration): 6.\n\nThese lines of the CSV file were not imported, as their times lie further "
                      "from 0 than a timeline holds (2^53 s): 3, 4." });
    // Asks the document for its timeline on each call instead of keeping a reference, since
    // reopening may put another timeline in place. The asserts return from the lambda alone.
    const auto spansOfNear = [&] {
        const auto near = document->timeline()->rowNamed(QStringLiteral("Near"));
        ASSERT_TRUE(near);
        ASSERT_EQ(near->highlights().size(), 2u);
        EXPECT_NEAR(near->highlights()[0]->start(), 2, 1e-9);
        // Doubles near 1e15 are 0.125 apart, so a tolerance of 1 forgives rounding yet still tells
        // the start from the end 5 s later.
        EXPECT_NEAR(near->highlights()[1]->start(), 1e15, 1);
        EXPECT_NEAR(near->highlights()[1]->end(), 1e15 + 5, 1);
        EXPECT_FALSE(document->timeline()->rowNamed(QStringLiteral("Far")));
    };
    // Checked before saving as well, so that a failure after reopening points at saving or loading
    // and not at the import.
    spansOfNear();

    ASSERT_TRUE(saveAndReopen());
    spansOfNear();
}
