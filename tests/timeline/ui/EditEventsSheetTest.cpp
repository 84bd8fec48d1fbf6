/*
 * Drives the sheet that edits the events of one or several highlights, from a timeline or from a
 * playlist, through its tables, input box and buttons. Opening collects the events into lists that
 * the window edits; the highlights themselves change only on saving, and then as one undo step.
 * With several highlights the untimed events are merged and the timed ones are locked but kept.
 * When the sheet ends it lets go of its window, so tests look at the highlights, the undo manager
 * and the end counter afterwards.
 */
#include "platform/DragType.h"
#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/ProjectDocument.h"
#include "tests/common/TestSupport.h"
#include "tests/timeline/RowTestSupport.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/EditEvents.h"
#include "timeline/ui/EditEventsWindowController.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The sheet over highlights of a project without windows, shown on its own offscreen.
class EditEventsSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = std::make_unique<ProjectDocument>();
        document->undoManager()->setGroupsByEvent(false);
        goal = document->timeline()->addRow(QStringLiteral("Goal"), Qt::red, false);
        // Drops what adding the row may have recorded, so that canUndo() in a test speaks of the
        // sheet alone.
        document->undoManager()->removeAllActions();
    }

    // The sheet was given a plain pointer to the document, so it goes first; a turn of the event
    // loop lets posted work run while the document still exists.
    void TearDown() override
    {
        sheet.reset();
        spinEventLoop(0);
        document.reset();
    }

    // Writes straight into the lists, which leaves no undo step beside the one a save makes.
    // Untimed events come before timed ones, and each timed event lies half a second after the
    // start: a start of 1 gives 1.5.
    std::shared_ptr<Highlight> highlight(double start, const QStringList& events, const QStringList& timed = {})
    {
        auto made = std::make_shared<Highlight>(goal, start, start + 2);
        for (const auto& name : events)
            made->mutableEvents().push_back(std::make_shared<Event>(name, made));
        for (const auto& name : timed)
            made->mutableEvents().push_back(std::make_shared<Event>(name, start + 0.5, made));
        goal->mutableHighlights().push_back(made);
        return made;
    }

    // Replaces the sheet of an earlier call. The returned window belongs to the sheet, so the
    // reference must not be used once the sheet has ended.
    EditEventsWindowController& open(const std::vector<std::shared_ptr<Highlight>>& highlights)
    {
        sheet = std::make_shared<EditEvents>(document.get(), highlights, false);
        sheet->showWindow(nullptr, [this] { ++ended; });
        EXPECT_TRUE(waitUntil([&] { return sheet->windowController()->isVisible(); }));
        return *sheet->windowController();
    }

    static QStringList namesOf(const EditEventList& list)
    {
        QStringList names;
        for (const auto& event : list)
            names << event.name;
        return names;
    }
    static QStringList suggestions(const EditEventsWindowController& window)
    {
        QStringList names;
        for (int i = 0; i < window.inputField()->count(); ++i)
            names << window.inputField()->itemText(i);
        return names;
    }
    // Adds to the selection of that table without clearing it, so rows selected there before stay
    // selected.
    static void select(QTableView* table, int row)
    {
        table->selectionModel()->select(
            table->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Replaces the whole text of the box and then presses Return in it, as a user finishing a name
    // would.
    static void type(EditEventsWindowController& window, const QString& text)
    {
        window.inputField()->lineEdit()->setText(text);
        QTest::keyClick(window.inputField()->lineEdit(), Qt::Key_Return);
    }

    std::unique_ptr<ProjectDocument> document;
    std::shared_ptr<Row> goal;
    std::shared_ptr<EditEvents> sheet;
    // Counts the runs of the callback handed to showWindow(), one for each sheet that ended.
    int ended = 0;
};

TEST_F(EditEventsSheet, SeveralHighlightsShareTheUnionAndSaveIsOneStep)
{
    const auto first = highlight(1, { "A", "B" }, { "Shot" });
    const auto second = highlight(5, { "B", "C" });
    auto& window = open({ first, second });
    EXPECT_EQ(window.windowTitle(),
        QStringLiteral("Edit events for 2 selected Highlights in %1").arg(document->displayName()));
    // The union keeps the order of first appearance: A and B from the first highlight, then C from
    // the second; the shared B is listed once.
    EXPECT_EQ(namesOf(window.currentEvents()), (QStringList { "A", "B", "C" }));
    EXPECT_TRUE(window.currentTimedEvents().empty());
    // Timed events can be edited for a single highlight only, so here the table is off and its
    // list empty, although the first highlight has one.
    EXPECT_FALSE(window.timedEventsTable()->isEnabled());
    EXPECT_EQ(window.eventsTable()->model()->rowCount(), 3);

    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    // The locked "Shot" survives the save and moves to the front, followed by the whole union,
    // which both highlights receive.
    EXPECT_EQ(eventsWithTimesOf(*first), (QStringList { "Shot@1.5", "A", "B", "C" }));
    EXPECT_EQ(eventsWithTimesOf(*second), (QStringList { "A", "B", "C" }));
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(sheet->windowController()) << "the sheet let go of its window";
    EXPECT_FALSE(sheet->highlights());

    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("edit events"));
    ASSERT_TRUE(document->undoManager()->undo());
    EXPECT_FALSE(document->undoManager()->canUndo());
    // Undo brings back the former order as well, with "Shot" last again.
    EXPECT_EQ(eventsWithTimesOf(*first), (QStringList { "A", "B", "Shot@1.5" }));
    EXPECT_EQ(eventsWithTimesOf(*second), (QStringList { "B", "C" }));
}

TEST_F(EditEventsSheet, OneHighlightListsItsTimedEventsWhichDeleteRemoves)
{
    // The start is 3662 seconds, so both timed events lie at 3662.5, shown below as 01:01:02.500.
    const auto only = highlight(3600 + 62, { "A" }, { "Shot", "Pass" });
    auto& window = open({ only });
    ASSERT_TRUE(window.timedEventsTable()->isEnabled());
    const auto* timed = window.timedEventsTable()->model();
    ASSERT_EQ(timed->rowCount(), 2);
    EXPECT_EQ(timed->index(0, 0).data().toString(), QStringLiteral("Shot"));
    EXPECT_EQ(timed->index(0, 1).data().toString(), QStringLiteral("01:01:02.500"));

    // Selecting in one table clears the other; Delete then removes only rows of the table holding the selection.
    select(window.timedEventsTable(), 0);
    select(window.eventsTable(), 0);
    EXPECT_FALSE(window.timedEventsTable()->selectionModel()->hasSelection());
    // Backspace deletes just as Delete does.
    QTest::keyClick(window.eventsTable(), Qt::Key_Backspace);
    EXPECT_TRUE(window.currentEvents().empty());
    EXPECT_EQ(window.currentTimedEvents().size(), 2u);
    select(window.timedEventsTable(), 1);
    QTest::keyClick(window.timedEventsTable(), Qt::Key_Delete);
    EXPECT_EQ(namesOf(window.currentTimedEvents()), QStringList { "Shot" });
    // With nothing selected Delete removes nothing.
    QTest::keyClick(window.eventsTable(), Qt::Key_Delete);
    EXPECT_EQ(window.currentTimedEvents().size(), 1u);

    // A name still typed in the box is saved too.
    window.inputField()->lineEdit()->setText(QStringLiteral("Cross"));
    // Saving without Return: "A" was deleted above, so the untimed events are now "Cross" alone.
    // It comes before "Shot" here, because it is added to the list after the timed event has been
    // left in its own.
    window.save();
    EXPECT_EQ(eventsWithTimesOf(*only), (QStringList { "Cross", "Shot@3662.5" }));
}

TEST_F(EditEventsSheet, TypedNamesAndSuggestions)
{
    // This highlight is not being edited; its names are there to be suggested. "B" is left out of
    // the suggestions because the edited highlight already lists it.
    highlight(10, { "shot", "Pass", "Goal", "B" });
    const auto edited = highlight(1, { "B" });
    auto& window = open({ edited });
    // Plain text order, capitals first, without the listed name.
    EXPECT_EQ(suggestions(window), (QStringList { "Goal", "Pass", "shot" }));

    const struct {
        const char* typed;
        QStringList listed;
    } cases[] = {
        { "", { "B" } },
        { "B", { "B" } },
        { "Pass", { "B", "Pass" } },
        { "b", { "B", "Pass", "b" } },
    };
    // The cases build on one another in the same window. Empty text and a name already listed add
    // nothing, while "b" differs from "B" by its case and counts as new. The box is emptied each
    // time, even when nothing was added.
    for (const auto& c : cases) {
        type(window, QString::fromUtf8(c.typed));
        EXPECT_EQ(namesOf(window.currentEvents()), c.listed) << c.typed;
        EXPECT_TRUE(window.inputField()->currentText().isEmpty()) << c.typed;
        EXPECT_TRUE(window.isVisible()) << "Return does not end the sheet";
    }
    // "Pass" is listed now and so no longer suggested.
    EXPECT_EQ(suggestions(window), (QStringList { "Goal", "shot" }));
}

TEST_F(EditEventsSheet, DraggedEventsMoveAsOneBlock)
{
    // A drop between rows names a place in the list as it was before the move: A dropped above row
    // 2 of A, B, C is taken out first, so it lands at 1 and gives B, A, C. A drop on a row puts
    // the block after that row when moving down and before it when moving up. The block keeps the
    // order of the table, not that of the dragged indexes: { 2, 0 } onto row 3 gives B, D, A, C.
    // Dropping on a dragged row changes nothing.
    const struct {
        const char* name;
        QStringList events;
        std::vector<int> dragged;
        int row;
        bool onRow;
        QStringList result;
    } cases[] = {
        { "first onto the third", { "A", "B", "C" }, { 0 }, 2, true, { "B", "C", "A" } },
        { "first above the third", { "A", "B", "C" }, { 0 }, 2, false, { "B", "A", "C" } },
        { "last onto the first", { "A", "B", "C" }, { 2 }, 0, true, { "C", "A", "B" } },
        { "two to the end", { "A", "B", "C", "D" }, { 0, 1 }, 4, false, { "C", "D", "A", "B" } },
        { "two apart onto the last", { "A", "B", "C", "D" }, { 2, 0 }, 3, true, { "B", "D", "A", "C" } },
        { "two up above the first", { "A", "B", "C", "D" }, { 3, 2 }, 0, false, { "C", "D", "A", "B" } },
        { "onto one of the dragged", { "A", "B", "C" }, { 0, 1 }, 1, true, { "A", "B", "C" } },
    };
    for (const auto& c : cases) {
        // Each case has its own highlight and a fresh sheet, so no order carries over from the
        // case before.
        auto& window = open({ highlight(1, c.events) });
        QAbstractItemModel* model = window.eventsTable()->model();
        QModelIndexList indexes;
        for (int row : c.dragged)
            indexes << model->index(row, 0);
        std::unique_ptr<QMimeData> data(model->mimeData(indexes));
        ASSERT_TRUE(data) << c.name;
        // Row and column -1 without a parent stand for the empty area of the table, where a drop
        // is accepted too.
        ASSERT_TRUE(model->canDropMimeData(data.get(), Qt::MoveAction, -1, -1, {}));
        // Qt passes a drop on an item as that item's index with row -1, and a drop between items
        // as a row number with no parent.
        EXPECT_TRUE(c.onRow ? model->dropMimeData(data.get(), Qt::MoveAction, -1, -1, model->index(c.row, 0))
                            : model->dropMimeData(data.get(), Qt::MoveAction, c.row, 0, {}))
            << c.name;
        EXPECT_EQ(namesOf(window.currentEvents()), c.result) << c.name;
        window.closeSheet();
    }

    // Unreadable data is refused and the list stays; the timed table takes no drops.
    auto& window = open({ highlight(1, { "A", "B" }, { "Shot" }) });
    QMimeData bad;
    // The type is the right one, so the refusal has to come from reading the content and not from
    // the format.
    bad.setData(QString::fromLatin1(DragType::editEvent), QByteArray("not an archive"));
    EXPECT_FALSE(window.eventsTable()->model()->dropMimeData(&bad, Qt::MoveAction, 0, 0, {}));
    EXPECT_EQ(namesOf(window.currentEvents()), (QStringList { "A", "B" }));
    EXPECT_FALSE(window.timedEventsTable()->model()->canDropMimeData(&bad, Qt::MoveAction, 0, 0, {}));
}

TEST_F(EditEventsSheet, EscapeAndCancelChangeNothing)
{
    const auto first = highlight(1, { "A" });
    const auto second = highlight(5, { "B" });
    // Both rounds use the same highlights, so the second would also notice anything the first had
    // left behind.
    for (const bool escape : { true, false }) {
        auto& window = open({ first, second });
        // One name added and one deleted, so that there is something to throw away.
        type(window, QStringLiteral("New"));
        select(window.eventsTable(), 0);
        QTest::keyClick(window.eventsTable(), Qt::Key_Delete);
        if (escape)
            QTest::keyClick(window.inputField()->lineEdit(), Qt::Key_Escape);
        else
            QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(sheet->windowController());
        EXPECT_EQ(eventsWithTimesOf(*first), QStringList { "A" });
        EXPECT_EQ(eventsWithTimesOf(*second), QStringList { "B" });
        EXPECT_FALSE(document->undoManager()->canUndo());
    }
    EXPECT_EQ(ended, 2);
}

TEST_F(EditEventsSheet, ClosingTheDocumentEndsTheSheet)
{
    auto& window = open({ highlight(1, { "A" }) });
    // A QPointer turns null when its object is destroyed, so it can be asked after the window is
    // gone, which the plain reference cannot.
    QPointer<EditEventsWindowController> shown(&window);
    document->close();
    EXPECT_FALSE(sheet->windowController());
    EXPECT_FALSE(sheet->document());
    EXPECT_EQ(ended, 1);
    // The sheet drops its window at once, but the object is deleted through a deferred event;
    // sending those events here makes it happen without returning to an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown) << "the window is gone";
}

TEST_F(EditEventsSheet, PlaylistItemsAreEditedAsOneUndoStep)
{
    const auto playlist = Playlist::initWithDocument(QStringLiteral("plays"), QStringLiteral("Plays"), document.get());
    // Makes a playlist item two seconds long and adds it to the playlist. The timed event is added
    // last, which is the order undo has to restore.
    const auto item = [&](double start, const QStringList& names, std::optional<double> timed) {
        auto made = PlaylistHighlight::initHighlight(QStringLiteral("Goal"), Qt::red, std::nullopt, nullptr, start,
            start + 2, document.get(), nullptr, playlist);
        for (const auto& name : names)
            made->addEventNamed(name);
        if (timed)
            made->addEventAtTime(QStringLiteral("Shot"), *timed);
        playlist->addHighlights(made);
        return made;
    };
    const auto first = item(1, { "A", "B" }, 1.5);
    const auto second = item(5, { "B", "C" }, std::nullopt);
    // Building the items may have recorded steps; they are cleared so that the edit is the only
    // one to undo.
    document->undoManager()->removeAllActions();
    const auto eventsOfItem = [](const PlaylistHighlight& playlistItem) {
        QStringList names;
        for (const auto& event : playlistItem.events())
            names << (event->time ? QStringLiteral("%1@%2").arg(event->name).arg(*event->time) : event->name);
        return names;
    };

    // The playlist sheet is never shown: its window exists from construction, and the test works
    // on it directly.
    sheet = std::make_shared<EditEvents>(playlist, EditEvents::ItemList { first, second }, false);
    EXPECT_EQ(sheet->document(), document.get());
    auto& window = *sheet->windowController();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Edit events for 2 selected Highlights in Plays"));
    EXPECT_EQ(namesOf(window.currentEvents()), (QStringList { "A", "B", "C" }));
    EXPECT_FALSE(window.timedEventsTable()->isEnabled());
    // Row 0 is "A". Deleting it and typing "D" turns the union A, B, C into B, C, D, which both
    // items receive.
    select(window.eventsTable(), 0);
    QTest::keyClick(window.eventsTable(), Qt::Key_Delete);
    type(window, QStringLiteral("D"));
    window.save();
    // The timed event of the first item was not editable and is kept, again in front.
    EXPECT_EQ(eventsOfItem(*first), (QStringList { "Shot@1.5", "B", "C", "D" }));
    EXPECT_EQ(eventsOfItem(*second), (QStringList { "B", "C", "D" }));

    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("edit events"));
    ASSERT_TRUE(document->undoManager()->undo());
    EXPECT_FALSE(document->undoManager()->canUndo()) << "one step";
    EXPECT_EQ(eventsOfItem(*first), (QStringList { "A", "B", "Shot@1.5" }));
    EXPECT_EQ(eventsOfItem(*second), (QStringList { "B", "C" }));

    // One item: its timed events too.
    sheet = std::make_shared<EditEvents>(playlist, EditEvents::ItemList { first }, false);
    // With a single item the timed events are listed and can be deleted; after the undo above the
    // item again holds A, B and "Shot".
    EXPECT_EQ(namesOf(sheet->windowController()->currentTimedEvents()), QStringList { "Shot" });
    select(sheet->windowController()->timedEventsTable(), 0);
    QTest::keyClick(sheet->windowController()->timedEventsTable(), Qt::Key_Delete);
    sheet->windowController()->save();
    EXPECT_EQ(eventsOfItem(*first), (QStringList { "A", "B" }));
}

} // namespace
