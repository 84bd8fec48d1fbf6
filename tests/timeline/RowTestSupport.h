/*
 * Gives the timeline tests a project document with one empty row, short ways to fill it, and an
 * endpoint that records what remote clients are told. Tests build highlights through the fixture,
 * edit the row, and then turn its state into plain spans or name lists for comparison. The setup
 * leaves the undo stack empty, so whatever a test finds there comes from its own edits.
 */
#pragma once

#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteEndpoint.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using Span = std::pair<double, double>;

// Stands for a companion app on the remote link: counts what the project tells it.
class CountingEndpoint : public RemoteEndpoint {
public:
    int allHighlights = 0;
    std::vector<std::shared_ptr<Highlight>> added;
    std::vector<std::shared_ptr<Highlight>> edited;
    std::vector<std::shared_ptr<Highlight>> deleted;
    int rowEdits = 0;

    void sendAllHighlights() override { ++allHighlights; }
    void highlightAdded(const std::shared_ptr<Highlight>& highlight) override { added.push_back(highlight); }
    // Keeps the state after the edit and drops the one before.
    void highlightEdited(const std::shared_ptr<Highlight>&, const std::shared_ptr<Highlight>& after) override
    {
        edited.push_back(after);
    }
    void highlightDeleted(const std::shared_ptr<Highlight>& highlight) override { deleted.push_back(highlight); }
    void rowDeleted(const QString&) override { }
    void rowEdited(const QString&, const QString&, const QColor&) override { ++rowEdits; }
};

// A row of a project's timeline; every undoable edit is a step of its own.
class RowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With grouping by event, edits made in a row without returning to the event loop could
        // end up in one step, and a single undo would take back more than a test expects.
        undoManager()->setGroupsByEvent(false);
        row = document.timeline()->addRow(QStringLiteral("Shot"), QColor(200, 30, 30), false);
        // Drops what adding the row may have recorded, so that canUndo() is false when a test
        // begins.
        undoManager()->removeAllActions();
    }

    UndoManager* undoManager() { return document.undoManager(); }

    // Builds a highlight that names the row as its own but is not yet stored in it.
    std::shared_ptr<Highlight> make(double start, double end) { return std::make_shared<Highlight>(row, start, end); }
    // Returns what the row hands back: a stored copy, an older highlight the new one was folded
    // into, or null if it was refused.
    std::shared_ptr<Highlight> add(double start, double end, RowAddOptions options = {})
    {
        return row->addHighlight(make(start, end), options);
    }
    // Puts spans in exactly as given, overlaps and duplicates included, without undo steps or news
    // to remote clients.
    void addPlain(const std::vector<Span>& spans)
    {
        for (const auto& [start, end] : spans)
            add(start, end, { .quiet = true, .plain = true });
    }

    // Declared before the row, so the document outlives the fixture's pointer to it.
    ProjectDocument document;
    std::shared_ptr<Row> row;
};

// Follows the row's own order without sorting, so a comparison also checks that order.
inline std::vector<Span> spansOf(const Row& row)
{
    std::vector<Span> spans;
    for (const auto& highlight : row.highlights())
        spans.emplace_back(highlight->start(), highlight->end());
    return spans;
}

// An event named `name` appended to the highlight.
inline void giveEvent(const std::shared_ptr<Highlight>& highlight, const QString& name)
{
    // Goes straight into the list, past undo, so the next undo still belongs to the last real
    // edit.
    highlight->mutableEvents().push_back(std::make_shared<Event>(name, highlight));
}

inline QStringList eventNamesOf(const Highlight& highlight)
{
    QStringList names;
    for (const auto& event : highlight.events())
        names.append(event->name());
    return names;
}

// "name" for an untimed event, "name@time" for a timed one, in list order.
inline QStringList eventsWithTimesOf(const Highlight& highlight)
{
    QStringList names;
    for (const auto& event : highlight.events())
        names << (event->time() ? QStringLiteral("%1@%2").arg(event->name()).arg(*event->time()) : event->name());
    return names;
}

inline void PrintTo(const Span& span, std::ostream* out)
{
    *out << "[" << span.first << ", " << span.second << "]";
}

// Compares with a tolerance, since starts such as 20.01 are computed. A wrong size ends this
// helper before the loop could read past the shorter list, but the calling test carries on.
inline void expectSpans(const std::vector<Span>& actual, const std::vector<Span>& expected)
{
    ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
    for (std::size_t index = 0; index < actual.size(); ++index) {
        EXPECT_NEAR(actual[index].first, expected[index].first, 1e-9) << "highlight " << index;
        EXPECT_NEAR(actual[index].second, expected[index].second, 1e-9) << "highlight " << index;
    }
}
