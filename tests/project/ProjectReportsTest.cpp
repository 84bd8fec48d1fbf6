/*
 * Compares the complete text of the two CSV reports a project document makes from its timeline,
 * and checks that its rows open and close together. The fixture gives each test a new document; a
 * test adds rows to its timeline, fills them through clipOf and then asks the document for the
 * result. Column order, quoting and time format are therefore all part of what is checked.
 */
#include "project/ProjectDocument.h"
#include "services/CSV.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Appends directly to the row's list, so clips stand in the order of the calls, whatever their
// times. Untimed events come first, then the timed ones, which take the clip's start as their
// time.
std::shared_ptr<Highlight> clipOf(const std::shared_ptr<Row>& row, double start, double end,
    const QStringList& events = {}, const QStringList& timed = {})
{
    auto made = std::make_shared<Highlight>(row, start, end);
    for (const auto& name : events)
        made->mutableEvents().push_back(std::make_shared<Event>(name, made));
    for (const auto& name : timed)
        made->mutableEvents().push_back(std::make_shared<Event>(name, start, made));
    row->mutableHighlights().push_back(made);
    return made;
}

} // namespace

class ProjectReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = std::make_unique<ProjectDocument>();
        timeline = document->timeline();
    }

    std::unique_ptr<ProjectDocument> document;
    std::shared_ptr<Timeline> timeline;
};

TEST_F(ProjectReports, theTimelineSummaryCountsOnlyWhatStartsBeforeTheVideoEndsInItsTimes)
{
    const auto attack = timeline->addRow("Attack", QColor::fromRgbF(0.5, 0, 1), false);
    timeline->addRow("Empty", Qt::red, false);
    clipOf(attack, 10, 20);
    clipOf(attack, 30, 45);
    // At 60 s both clips count: 10 s and 15 s make 25 s, 12.5 s on average. At 25 s the clip from
    // 30 s starts too late, which leaves 10 s for both figures, while the amount stays 2.
    for (const auto& [videoLength, average, total] :
        { std::tuple { 60.0, "00:00:12.500", "00:00:25.000" }, std::tuple { 25.0, "00:00:10.000", "00:00:10.000" } }) {
        document->mainVideo()->setMaxVideoTime(videoLength);
        CSV csv = document->timelineReportCSV();
        EXPECT_EQ(csv.text(),
            QStringLiteral("\"Name\",\"Colour\",\"Amount\",\"Average time\",\"Total time\"\n"
                           "\"Attack\",\"#8000FF\",\"2\",\"%1\",\"%2\"\n"
                           "\"Empty\",\"#FF0000\",\"0\",\"00:00:00.000\",\"00:00:00.000\"")
                .arg(average, total));
    }
}

TEST_F(ProjectReports, theHighlightListHasALinePerHighlightWithItsEventsJoined)
{
    const auto attack = timeline->addRow("Attack", Qt::blue, false);
    clipOf(attack, 3600.25, 3605.5, { "Pass", "Shot" }, { "Goal" })->storeComment(QString("long ball"));
    // Starts earlier but was added later, and is expected second: the report keeps the row's
    // order.
    clipOf(attack, 1, 2);
    EXPECT_EQ(document->highlightReportCSV().text(),
        "\"Name\",\"Colour\",\"Start time\",\"End time\",\"Duration\",\"Comment\",\"Events\"\n"
        "\"Attack\",\"#0000FF\",\"01:00:00.250\",\"01:00:05.500\",\"00:00:05.250\",\"long ball\",\"Pass,Shot,Goal\"\n"
        "\"Attack\",\"#0000FF\",\"00:00:01.000\",\"00:00:02.000\",\"00:00:01.000\",\"\",\"\"");
}

TEST_F(ProjectReports, everyRowOpensAndClosesAtOnce)
{
    const auto attack = timeline->addRow("Attack", Qt::blue, false);
    const auto defence = timeline->addRow("Defence", Qt::red, false);
    clipOf(attack, 0, 1, { "Shot 10", "Pass" }, { "Timed" });
    clipOf(defence, 0, 1, { "Shot 2", "Pass" });
    document->expandAllRows();
    EXPECT_TRUE(attack->open && defence->open);
    // Pass is in both rows but listed once, Shot 2 sorts before Shot 10 by number, and the event
    // with a time is left out.
    EXPECT_EQ(timeline->openEventRows(), QStringList({ "Pass", "Shot 2", "Shot 10" }));
    document->collapseAllRows();
    EXPECT_FALSE(attack->open || defence->open);
    EXPECT_TRUE(timeline->openEventRows().isEmpty());
}
