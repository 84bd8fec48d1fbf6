/*
 * Exercises the playlist panel as a user would: rows and their cells, filters, context menus, drag
 * and drop, copy and paste, removal, and the messages a shared playlist sends. A test builds a
 * tree of groups and highlights, calls show() to load it, then works through the controller or its
 * outline and compares names read from the view or the playlist. Filters, alerts and remote
 * messages take effect through the event loop, so their results are awaited. Tests that count
 * messages let earlier ones arrive and clear the log before they act.
 */
#include "platform/DocumentController.h"
#include "platform/DragType.h"
#include "platform/KeyedArchiver.h"
#include "platform/ModalResponse.h"
#include "playlist/PlaylistItemTree.h"
#include "playlist/PlaylistItemsRecord.h"
#include "playlist/ui/PlaylistItemCells.h"
#include "playlist/ui/PlaylistOutlineModel.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/UserNotifications.h"
#include "tests/playlist/PlaylistTestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/EditEvents.h"
#include "timeline/ui/TimelineView.h"
#include "timeline/ui/TimelineViewController.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>

namespace {

using G = PreferenceIdentifier::General;

// Separators are kept as "-", so the expected lists fix the grouping as well as the entries. Two
// separators in a row show as two dashes.
QStringList menuTitles(const QMenu& menu)
{
    QStringList titles;
    for (QAction* action : menu.actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles;
}

// The names shown by the outline, depth first, children indented by "  " (rows of expanded groups only).
QStringList shownRows(const PlaylistOutlineView& view, const QModelIndex& parent = {}, const QString& indent = {})
{
    QStringList rows;
    // Reads through the view's model, so while a filter is on this gives the flat list of matches
    // instead of the tree.
    const auto* model = view.model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        rows << indent + index.data().toString();
        if (view.isExpanded(index))
            rows << shownRows(view, index, indent + QStringLiteral("  "));
    }
    return rows;
}

// Puts the playlist panel on top of the project and playlist of PlaylistFixture. The panel gets
// the playlist only in show(), so a test arranges its items with top() and adopt() first, and
// reloads the panel itself if it rearranges them later.
class PlaylistOutlineTest : public PlaylistFixture {
protected:
    void SetUp() override
    {
        PlaylistFixture::SetUp();
        // The display settings live outside the fixture and would outlast a test. They are removed
        // before the controller is created, so that it starts from the defaults, and again at the
        // end.
        for (const char* key : { G::playlistDisplayIndex, G::playlistDisplayTimes, G::playlistDisplayComment,
                 G::playlistDisplayEvents, G::playlistDisplayAngle })
            Preferences::remove(QString::fromLatin1(key));
        controller = std::make_unique<ToolViewPlaylistViewController>();
        controller->resize(500, 600);
        controller->loadViewIfNeeded();
    }
    void TearDown() override
    {
        controller.reset();
        for (const char* key : { G::playlistDisplayIndex, G::playlistDisplayTimes, G::playlistDisplayComment,
                 G::playlistDisplayEvents, G::playlistDisplayAngle })
            Preferences::remove(QString::fromLatin1(key));
        // Lets events still queued after the controller's end run while the fixture's project
        // exists.
        spinEventLoop(5);
    }

    void show()
    {
        controller->setPlaylist(playlist);
        // Reloads on the spot, so that a test can read rows and look up indexes right after show()
        // instead of waiting for them.
        controller->reloadNow();
    }
    PlaylistOutlineView& outline() { return *controller->outlineView(); }
    void select(std::initializer_list<std::shared_ptr<PlaylistHighlight>> items)
    {
        // Replaces the selection rather than adding to it. The items have to be among the loaded
        // rows, so show() comes first, and one without an index fails with its name.
        outline().clearSelection();
        for (const auto& item : items) {
            const QModelIndex index = outline().outlineModel()->indexOf(item.get());
            ASSERT_TRUE(index.isValid()) << item->name().toStdString();
            outline().selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // The timeline's drag data: a count, then one keyed archive per highlight.
    static QByteArray timelineDrag(const std::vector<std::shared_ptr<Highlight>>& highlights)
    {
        QByteArray items;
        // QDataStream puts the length before each byte array, so a reader can pass over a damaged
        // entry and still find the next. A highlight that cannot be archived becomes an empty
        // entry, which keeps the count right.
        QDataStream stream(&items, QIODevice::WriteOnly);
        stream << quint32(highlights.size());
        for (const auto& highlight : highlights)
            stream << KeyedArchiver::archivedData(QVariant(highlight->toDictionary())).valueOr(QByteArray());
        return items;
    }

    std::unique_ptr<ToolViewPlaylistViewController> controller;
};

} // namespace

TEST_F(PlaylistOutlineTest, HighlightRowsFollowTheDisplaySettings)
{
    // The times are seconds: 61.5 reads as 00:01:01.500 and 70.25 as 00:01:10.250. The line break
    // in the comment below is dropped in the cell, giving "highline".
    auto item = clip("Press", 61.5, 70.25);
    item->setCommentValue(QStringLiteral("high\nline"));
    item->addEventNamed(QStringLiteral("Goal"));
    item->addEventNamed(QStringLiteral("Left"));
    // Second at the top level, the item gets index "2": the numbers shown count from one.
    top({ clip("First", 0, 1), item });
    const PlaylistItemView cell;

    struct Case {
        const char* setting;
        QVariant value;
        QString index, times, comment;
        int indexWidth, timesWidth;
    };
    const QString times = QStringLiteral("00:01:01.500 - 00:01:10.250");
    const QString both = QStringLiteral("(Goal, Left)   highline");
    // The first case changes nothing and fixes the defaults. Each other case changes one setting
    // and removes it again, so its row shows that setting alone. The index and times columns
    // shrink to width 0 when they are off.
    const std::vector<Case> cases {
        { nullptr, {}, "", times, both, 0, 158 },
        { G::playlistDisplayIndex, true, "2", times, both, 30, 158 },
        { G::playlistDisplayTimes, false, "", "", both, 0, 0 },
        { G::playlistDisplayEvents, false, "", times, "highline", 0, 158 },
        { G::playlistDisplayComment, false, "", times, "(Goal, Left)", 0, 158 },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.setting ? each.setting : "defaults");
        if (each.setting)
            Preferences::set(QString::fromLatin1(each.setting), each.value);
        const PlaylistCellContent content = cell.fill(*item);
        EXPECT_EQ(content.index, each.index);
        EXPECT_EQ(content.times, each.times);
        EXPECT_EQ(content.comment, each.comment);
        EXPECT_EQ(content.name, "Press");
        EXPECT_EQ(content.indexWidth, each.indexWidth);
        EXPECT_EQ(content.timesWidth, each.timesWidth);
        if (each.setting)
            Preferences::remove(QString::fromLatin1(each.setting));
    }

    // A group counts the items inside it, collapsed ones too, groups left out; every row is 40 high.
    auto group = header("Attack");
    auto inner = header("Inner");
    // State 0 is a collapsed group.
    inner->state = 0;
    adopt(inner, { clip("a", 0, 1), clip("b", 1, 2) });
    adopt(group, { inner, clip("c", 2, 3) });
    // The clips a, b and c make 3. Inner adds its two clips although it is collapsed, but is not
    // counted itself.
    EXPECT_EQ(PlaylistHeaderView().fill(*group).groupCount, 3);
    top({ group });
    show();
    EXPECT_EQ(outline().visualRect(outline().model()->index(0, 0)).height(), PlaylistItemDelegate::rowHeight);
}

TEST_F(PlaylistOutlineTest, QuickFilterShowsAFlatListAndItsResetTheStoredTree)
{
    auto group = header("Defence");
    group->state = 0;
    // The items that should match hold the word in different places: this one in its name, the
    // slide in its own text, "Pass" in its comment and "Shot" in an event.
    auto hidden = clip("Corner kick", 0, 1);
    auto slide = PlaylistHighlight::initTitleSlide("Slide", nullptr, PlaylistTitleSlideData { false, "Second CORNER", "", "", {}, {} }, Qt::black, playlist, 5);
    adopt(group, { hidden, clip("Throw-in", 1, 2) });
    auto open = header("Attack");
    auto withComment = clip("Pass", 2, 3);
    withComment->setCommentValue(QStringLiteral("after the corner"));
    auto withEvent = clip("Shot", 3, 4);
    withEvent->addEventNamed(QStringLiteral("Corner"));
    adopt(open, { withComment, clip("Cross", 4, 5) });
    top({ group, open, slide, withEvent });
    show();
    EXPECT_EQ(shownRows(outline()), QStringList({ "Defence", "Attack", "  Pass", "  Cross", "Slide", "Shot" }));

    // Capitals match names, titles, comments and event names in any case; collapsed children appear, groups not.
    controller->quickFilterField()->setText(QStringLiteral("CORNER"));
    // The matches keep the depth-first order of the tree without its indentation. "Corner kick"
    // comes from the collapsed group, while "Throw-in" and "Cross" drop out.
    const QStringList matches { "Corner kick", "Pass", "Slide", "Shot" };
    ASSERT_TRUE(waitUntil([&] { return shownRows(outline()) == matches; }));
    EXPECT_TRUE(outline().isFiltered());

    controller->quickFilterField()->clear();
    const QStringList all { "Defence", "Attack", "  Pass", "  Cross", "Slide", "Shot" };
    // Defence has to come back collapsed: the flat list must not have changed the stored state of
    // the group.
    ASSERT_TRUE(waitUntil([&] { return shownRows(outline()) == all; }));
    EXPECT_FALSE(outline().isFiltered());
}

TEST_F(PlaylistOutlineTest, APredicateRunsTheHooksOnceAndAnEqualOneReloadsNothing)
{
    auto late = clip("Late", 100, 110);
    top({ clip("Early", 0, 10), late });
    show();
    PlaylistPredicate predicate;
    // Late starts at 100 and passes the limit of 50; Early starts at 0 and does not.
    predicate.conditions.push_back({ PlaylistPredicate::Key::start, PlaylistPredicate::Operator::greaterThan, 50.0 });
    controller->setPredicate(predicate);
    ASSERT_TRUE(waitUntil([&] { return shownRows(outline()) == QStringList({ "Late" }); }));
    EXPECT_FALSE(controller->filterButton()->toolTip().isEmpty());
    const int reloads = controller->reloadCount();

    // A separate object with the same conditions: the controller has to compare by value, not
    // identity. The short spin gives a queued reload the chance to show in the count.
    controller->setPredicate(PlaylistPredicate(predicate));
    spinEventLoop(5);
    EXPECT_EQ(controller->reloadCount(), reloads);

    controller->setPredicate(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return shownRows(outline()) == QStringList({ "Early", "Late" }); }));
    EXPECT_TRUE(controller->filterButton()->toolTip().isEmpty());
}

TEST_F(PlaylistOutlineTest, TheContextMenuFollowsTheSelection)
{
    auto group = header("Group");
    auto child = clip("Child", 0, 1);
    adopt(group, { child });
    auto slide = PlaylistHighlight::initTitleSlide("Slide", nullptr, std::nullopt, Qt::black, playlist, 5);
    auto highlight = clip("Clip", 0, 1);
    auto image = PlaylistHighlight::initImage(picture(Qt::red), std::nullopt, "Picture", Qt::black, playlist, 5);
    top({ group, slide, highlight, image });
    show();

    // Group and child are both selected, but the group already covers its child. One item is left,
    // and the menu is that of a single group.
    select({ group, child });
    ASSERT_EQ(outline().selectedItems()->size(), 1u);
    auto menu = outline().menuForItems(*outline().selectedItems());
    EXPECT_EQ(menuTitles(*menu),
        QStringList({ "Change name", "Change colour", "Change colour of all sub highlights", "-", "Remove" }));

    menu = outline().menuForItems({ slide });
    EXPECT_EQ(menuTitles(*menu),
        QStringList({ "Edit title slide", "Change layout", "Change duration", "Change colour", "-",
            "Hide in presentation", "Mark as important", "-", "When highlight finishes", "Playback mode", "Speed", "-",
            "-", "Remove" }));

    // With presentation turned off for the clip, the entry for the pair reads "Show in
    // presentation" instead of "Hide in presentation".
    highlight->presentationEnabled = false;
    menu = outline().menuForItems({ highlight, image });
    EXPECT_EQ(menuTitles(*menu),
        QStringList({ "Change name", "Change colour", "-", "Show in presentation", "Mark as important", "-",
            "When highlight finishes", "Playback mode", "Speed", "-", "-", "Remove" }));

    // "Edit events" opens the event sheet for the highlights.
    menu = outline().menuForItems({ highlight });
    // Looked up by object name, which does not depend on the title shown.
    QAction* events = menu->findChild<QAction*>("events");
    ASSERT_TRUE(events);
    events->trigger();
    ASSERT_TRUE(outline().eventEditWindow());
    EXPECT_EQ(names(*outline().eventEditWindow()->playlistHighlights()), QStringList({ "Clip" }));

    // "Copy to" needs a second playlist of the project.
    auto other = project->createPlaylist(QStringLiteral("Other"));
    project->createPlaylist(QStringLiteral("Third"));
    ASSERT_TRUE(other);
    auto own = project->createPlaylist(QStringLiteral("Own"));
    own->setHighlights({ clip("One", 0, 1, own) });
    playlist = own;
    show();
    menu = outline().menuForItems(own->highlights());
    EXPECT_EQ(menuTitles(*menu).mid(menuTitles(*menu).size() - 2), QStringList({ "-", "Copy to" }));
    QMenu* copyTo = menu->actions().last()->menu();
    ASSERT_TRUE(copyTo);
    // The playlist on show is left out of its own list of targets.
    EXPECT_EQ(menuTitles(*copyTo), QStringList({ "Other", "Third" }));
}

TEST_F(PlaylistOutlineTest, RowCountsAndTopmostItems)
{
    auto group = header("Group");
    group->state = 0;
    auto a = clip("a", 0, 1);
    adopt(group, { a, clip("b", 1, 2) });
    const PlaylistHighlight::ItemList list { group };
    // The first flag takes in the children of collapsed groups, the second counts the groups
    // themselves. The collapsed group with two clips therefore gives 0, 2, 1 and 3.
    EXPECT_EQ(countPlaylistRows(list, false, false), 0);
    EXPECT_EQ(countPlaylistRows(list, true, false), 2);
    EXPECT_EQ(countPlaylistRows(list, false, true), 1);
    EXPECT_EQ(countPlaylistRows(list, true, true), 3);
    EXPECT_EQ(countPlaylistRows({}, true, true), 0);
    // An item is left out when it or its group came earlier in the list. The leading a has nothing
    // before it and stays, the repeated a goes; with the group in front, a goes as well.
    EXPECT_EQ(names(topmostPlaylistItems({ a, group, a })), QStringList({ "a", "Group" }));
    EXPECT_EQ(names(topmostPlaylistItems({ group, a })), QStringList({ "Group" }));
}

TEST_F(PlaylistOutlineTest, DropRulesInTheirOrder)
{
    auto outer = header("Outer");
    auto inner = header("Inner");
    auto leaf = clip("Leaf", 0, 1);
    adopt(inner, { clip("x", 0, 1) });
    adopt(outer, { inner });
    top({ outer, leaf });
    show();
    QMimeData own;
    // Drag data written by the controller carries the marker that `noMarker` below, filled by
    // hand, lacks.
    ASSERT_TRUE(controller->writeItems({ outer }, own));
    QMimeData timeline;
    timeline.setData(DragType::timelineHighlight, "x");
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile("/tmp/picture.png") });
    QMimeData movie;
    movie.setUrls({ QUrl::fromLocalFile("/tmp/match.mov") });
    QMimeData record;
    record.setData(DragType::playlistItem, "r");
    QMimeData standalone;
    standalone.setData(DragType::standalonePlaylistItem, "r");
    QMimeData nothing;
    QMimeData noMarker;
    noMarker.setData(DragType::playlistItem, "r");
    // The timeline of another project.
    auto otherProject = std::make_unique<ProjectDocument>();
    // One timeline per project: the widget a drag started in tells whether its highlights belong
    // to this project.
    TimelineViewController otherTimeline(otherProject.get());
    TimelineViewController ownTimeline(project.get());

    QObject* self = &outline();
    // A null source is a drag with no known widget behind it, and a null parent is the top level
    // of the playlist.
    struct Case {
        const char* what;
        const QMimeData* data;
        QObject* source;
        std::shared_ptr<PlaylistHighlight> parent;
        bool onItem, alt;
        Qt::DropAction answer;
    };
    // Outer is the item being dragged, so Outer and its descendant Inner are both refused as
    // parents; otherwise the group would end up inside itself. For the outline's own drag, Alt
    // turns the move into a copy.
    const std::vector<Case> cases {
        { "a leaf as parent", &timeline, nullptr, leaf, true, false, Qt::IgnoreAction },
        { "own drag without the marker", &noMarker, self, nullptr, false, false, Qt::IgnoreAction },
        { "a group into itself", &own, self, outer, false, false, Qt::IgnoreAction },
        { "a group into its descendant", &own, self, inner, false, false, Qt::IgnoreAction },
        { "own drag with Alt", &own, self, nullptr, false, true, Qt::CopyAction },
        { "own drag", &own, self, nullptr, false, false, Qt::MoveAction },
        { "another project's timeline", &timeline, otherTimeline.timelineView(), nullptr, false, false,
            Qt::IgnoreAction },
        { "this project's timeline", &timeline, ownTimeline.timelineView(), nullptr, false, false, Qt::CopyAction },
        { "a picture file", &files, nullptr, outer, false, false, Qt::CopyAction },
        { "a movie file", &movie, nullptr, nullptr, false, false, Qt::IgnoreAction },
        { "a project record onto a project playlist", &record, nullptr, nullptr, false, false, Qt::IgnoreAction },
        { "a stand-alone record", &standalone, nullptr, nullptr, false, false, Qt::CopyAction },
        { "nothing known", &nothing, nullptr, nullptr, false, false, Qt::IgnoreAction },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        EXPECT_EQ(controller->validateDrop(*each.data, each.source, each.parent, each.onItem, each.alt), each.answer);
    }
    // Any drop while the quick filter holds text is refused first.
    controller->setQuickFilter(QStringLiteral("x"));
    // The same call gave MoveAction in the table above, so the refusal comes from the filter text
    // alone.
    EXPECT_EQ(controller->validateDrop(own, self, nullptr, false, false), Qt::IgnoreAction);
    EXPECT_EQ(controller->validateDrop(timeline, nullptr, nullptr, false, false), Qt::IgnoreAction);
}

TEST_F(PlaylistOutlineTest, DraggedItemsMoveInTheirOrderAndCopiesKeepTheirs)
{
    auto group = header("Group");
    auto a = clip("A", 0, 1);
    auto b = clip("B", 1, 2);
    auto c = clip("C", 2, 3);
    auto d = clip("D", 3, 4);
    adopt(group, { a, b, c, d });
    top({ group });
    show();
    QMimeData data;
    controller->writeItems({ a, b }, data);
    // The index counts the children as they stand before the move. Index 4 is behind D, and once A
    // and B have left their places in front, they end up at 2 and 3.
    ASSERT_TRUE(controller->acceptItemDrop(group, 4));
    EXPECT_EQ(names(group->children()), QStringList({ "C", "D", "A", "B" }));
    // One undo step each: undone, they stand as before.
    undo().undo();
    undo().undo();
    EXPECT_EQ(names(group->children()), QStringList({ "A", "B", "C", "D" }));

    controller->writeItems({ c, d }, data);
    // Here the items come from behind the target, so index 0 needs no shift.
    ASSERT_TRUE(controller->acceptItemDrop(group, 0));
    EXPECT_EQ(names(group->children()), QStringList({ "C", "D", "A", "B" }));

    // Copies (Alt) inserted together keep their order, at an index and at the end.
    controller->writeItems({ c, d }, data);
    // Without a list, moveItems() takes the items of the last writeItems() call. Here they are
    // copied, so the originals stay at the front.
    ASSERT_TRUE(controller->moveItems(std::nullopt, group, 4));
    EXPECT_EQ(names(group->children()), QStringList({ "C", "D", "A", "B", "C", "D" }));
    // An explicit list is used instead of the written items, and index -1 appends.
    ASSERT_TRUE(controller->moveItems(PlaylistHighlight::ItemList { a, b }, group, -1));
    EXPECT_EQ(names(group->children()), QStringList({ "C", "D", "A", "B", "C", "D", "A", "B" }));
    // The copy is an object of its own, not a second entry for the same highlight; otherwise a
    // change to one would show in both places.
    EXPECT_NE(group->children()[6], a);
}

TEST_F(PlaylistOutlineTest, ASharedGroupMoveSendsItsRemovalsThenItsAdditions)
{
    auto server = listen();
    auto group = header("Group");
    auto first = clip("First", 0, 1);
    auto second = clip("Second", 1, 2);
    adopt(group, { first, second });
    auto other = clip("Other", 2, 3);
    top({ other, group });
    // The group and its children are marked one by one, because the log is expected to name each
    // of them.
    for (const auto& item : { group, first, second, other })
        item->remoteDispatchEnabled = true;
    show();
    QMimeData data;
    controller->writeItems({ group }, data);
    // Lets messages from the set-up arrive before the log is cleared, so that it holds only what
    // the move sends.
    spinEventLoop(10);
    server->log.clear();
    ASSERT_TRUE(controller->acceptItemDrop(nullptr, 0));
    // The group and its two children make three removals and three additions.
    ASSERT_TRUE(waitUntil([&] { return server->log.size() >= 6; }));
    spinEventLoop(10); // nothing more is sent
    EXPECT_EQ(names(playlist->highlights()), QStringList({ "Group", "Other" }));
    // The order is compared too: the removals are complete before the first addition, and the
    // group comes before its children in both halves.
    EXPECT_EQ(server->log,
        QStringList({ "deleted Group", "deleted First", "deleted Second", "added Group", "added First",
            "added Second" }));
}

TEST_F(PlaylistOutlineTest, CopyAndPasteGoIntoTheSelectedGroupAndHostileRecordsAreIgnored)
{
    // The fixture owns the project, so this shared pointer has a deleter that does nothing. The
    // document is unregistered at the end, before the project is destroyed.
    const auto registered = std::shared_ptr<ProjectDocument>(project.get(), [](ProjectDocument*) { });
    DocumentController::shared().addDocument(registered);
    auto group = header("Group");
    auto inside = clip("Inside", 0, 1);
    adopt(group, { inside });
    auto loose = clip("Loose", 1, 2);
    top({ loose, group });
    show();

    select({ loose });
    controller->copy();
    // An open group above: the pasted copy goes after the group's child, into the group of the selection.
    select({ inside });
    controller->paste();
    EXPECT_EQ(names(group->children()), QStringList({ "Inside", "Loose" }));
    EXPECT_EQ(names(playlist->highlights()), QStringList({ "Loose", "Group" }));

    // Records of another package, garbage, and pictures outside the package are refused or stripped.
    const QString elsewhere = QDir(folder.path()).filePath("Other.Qorlproject");
    QDir().mkpath(elsewhere);
    // The same highlight, archived as if it came from another package: it is the package that gets
    // the record turned down, not its content.
    auto foreign = PlaylistItemsRecord::archive({ loose }, elsewhere);
    ASSERT_TRUE(foreign);
    controller->insertItemsRecord(*foreign);
    controller->insertItemsRecord(QByteArray("bplist00 garbage"));
    EXPECT_EQ(names(group->children()), QStringList({ "Inside", "Loose" }));

    // One highlight in three versions that differ only in their picture path: outside the package,
    // inside it, and one that starts inside but leads out.
    QVariantMap image = loose->dictionaryWithImages();
    image.insert("imagePath", QStringLiteral("/etc/passwd"));
    QVariantMap inPackage = image;
    inPackage.insert("imagePath", QDir(package).filePath("images/Match.Qorlplaylist/A.png"));
    // From "images", the first ".." leads back to the package and the second to the folder around
    // it. A test of the path's beginning alone would take this one for a picture inside.
    QVariantMap escaping = image;
    escaping.insert("imagePath", QDir(package).filePath("images/../../secret.png"));
    const auto hostile = KeyedArchiver::archivedData(QVariantMap { { "highlights", QVariantList { image, inPackage, escaping } },
        { "document", QUrl::fromLocalFile(package) } });
    ASSERT_TRUE(hostile);
    const auto read = PlaylistItemsRecord::read(*hostile);
    ASSERT_TRUE(read);
    // The three entries are kept; the first and third lose only their picture path.
    ASSERT_EQ(read->highlights.size(), 3);
    EXPECT_FALSE(read->highlights[0].toMap().contains("imagePath"));
    EXPECT_TRUE(read->highlights[1].toMap().contains("imagePath"));
    EXPECT_FALSE(read->highlights[2].toMap().contains("imagePath"));
    // A document URL that is no local file names no package, so the record gives no result, not
    // even an empty list.
    EXPECT_FALSE(PlaylistItemsRecord::read(*KeyedArchiver::archivedData(
        QVariantMap { { "highlights", QVariantList {} }, { "document", QUrl("https://example.com/x") } })));
    DocumentController::shared().removeDocument(project.get());
    spinEventLoop(5);
}

TEST_F(PlaylistOutlineTest, TimelineHighlightsBecomeItemsAtTheDropPlace)
{
    auto row = project->timeline()->addRow(QStringLiteral("Press"), Qt::green, false);
    std::vector<std::shared_ptr<Highlight>> highlights;
    for (double start : { 10.0, 20.0 }) {
        auto highlight = std::make_shared<Highlight>(row, start, start + 5);
        row->addHighlight(highlight);
        highlights.push_back(highlight);
    }
    top({ clip("A", 0, 1), clip("B", 1, 2), clip("C", 2, 3), clip("D", 3, 4) });
    show();
    QMimeData data;
    data.setData(DragType::timelineHighlight, timelineDrag(highlights));
    // Index 3 is the place in front of D. The two highlights go in there together in the order
    // they were dragged, starting at 10 and then 20.
    ASSERT_TRUE(controller->acceptDrop(data, nullptr, nullptr, 3, false));
    EXPECT_EQ(names(playlist->highlights()), QStringList({ "A", "B", "C", "Press", "Press", "D" }));
    EXPECT_EQ(playlist->highlights()[3]->start(), 10);
    EXPECT_EQ(playlist->highlights()[4]->start(), 20);
    EXPECT_EQ(playlist->highlights()[3]->document(), project.get());
    EXPECT_EQ(undo().undoActionName(), "Add highlight");

    // On a group: appended to it; damaged entries are skipped.
    auto group = header("Group");
    playlist->addHighlights(group);
    QByteArray damaged;
    QDataStream stream(&damaged, QIODevice::WriteOnly);
    // The count promises two entries, of which only the second is an archive. The drop still
    // succeeds and adds that one.
    stream << quint32(2) << QByteArray("not an archive")
           << KeyedArchiver::archivedData(QVariant(highlights[0]->toDictionary())).valueOr(QByteArray());
    data.setData(DragType::timelineHighlight, damaged);
    ASSERT_TRUE(controller->acceptDrop(data, nullptr, group, -1, false));
    EXPECT_EQ(names(group->children()), QStringList({ "Press" }));
}

TEST_F(PlaylistOutlineTest, RemovingAskedForALoneGroupAndKeysOfTheOutline)
{
    // Chooses the button by its title and returns its position, so the test does not depend on how
    // the buttons are ordered.
    AlertAnswerer alerts([](const QString&, const QStringList& buttons) {
        return int(buttons.indexOf(QStringLiteral("No, move to parent")));
    });
    auto outer = header("Outer");
    auto group = header("Group");
    adopt(group, { clip("a", 0, 1), clip("b", 1, 2) });
    adopt(outer, { clip("first", 0, 1), group });
    auto empty = header("Empty");
    top({ outer, empty, clip("last", 3, 4) });
    show();

    outline().removeItems({ group });
    // The answer comes through the event loop, so its effect is awaited. The group ends up empty
    // and without a parent, and its clips take its place behind "first".
    ASSERT_TRUE(waitUntil([&] { return group->children().empty() && !group->parent(); }));
    EXPECT_EQ(alerts.texts, QStringList({ "Do you want to remove the items in the group from the playlist?" }));
    EXPECT_EQ(names(outer->children()), QStringList({ "first", "a", "b" }));

    // An empty group and a group with another item go without a question; "Yes" takes the children along.
    outline().removeItems({ empty });
    outline().removeItems({ outer, playlist->highlights().back() });
    EXPECT_TRUE(playlist->highlights().empty());
    // Still the one question asked for the lone group above.
    EXPECT_EQ(alerts.texts.size(), 1);

    // Ctrl+A, Escape, Delete (nothing selected: not taken).
    top({ clip("x", 0, 1), clip("y", 1, 2) });
    controller->reloadNow();
    QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    // handleKey() returns whether it took the key.
    EXPECT_TRUE(controller->handleKey(all));
    EXPECT_EQ(outline().selectedItems()->size(), 2u);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(controller->handleKey(escape));
    // Without a selection, selectedItems() holds no list at all rather than an empty one, so code
    // that dereferences it needs a selection first.
    EXPECT_FALSE(outline().selectedItems());
    QKeyEvent remove(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_FALSE(controller->handleKey(remove));
    select({ playlist->highlights().front() });
    // The event refused a moment ago is taken now that a row is selected, and it removes "x".
    EXPECT_TRUE(controller->handleKey(remove));
    EXPECT_EQ(names(playlist->highlights()), QStringList({ "y" }));
}

TEST_F(PlaylistOutlineTest, CopyToAnotherPlaylistAppendsDuplicatesWithTheBanner)
{
    auto own = project->createPlaylist(QStringLiteral("Own"));
    auto target = project->createPlaylist(QStringLiteral("Target"));
    ASSERT_TRUE(own && target);
    auto a = clip("Attack", 0, 1, own);
    auto b = clip("Build-up", 1, 2, own);
    own->setHighlights({ a, b });
    // The clip already in the target shows that copies are added behind it and do not replace it.
    target->setHighlights({ clip("Kept", 0, 1, target) });
    playlist = own;
    show();
    select({ a });
    outline().copySelectedItems(target);
    EXPECT_EQ(names(target->highlights()), QStringList({ "Kept", "Attack" }));
    // A single highlight is named in the banner; for several, their number is given.
    EXPECT_EQ(UserNotifications::lastTitle(), "Added Attack to Target");
    select({ a, b });
    outline().copySelectedItems(target);
    // Attack appears twice because an earlier copy does not keep a second one out.
    EXPECT_EQ(names(target->highlights()), QStringList({ "Kept", "Attack", "Attack", "Build-up" }));
    EXPECT_EQ(UserNotifications::lastTitle(), "Added 2 highlights to Target");
    // The source playlist is unchanged, so this is a copy and not a move.
    EXPECT_EQ(names(own->highlights()), QStringList({ "Attack", "Build-up" }));
}

TEST_F(PlaylistOutlineTest, PlayingWithNothingToPresentHandsNothingOver)
{
    auto hidden = clip("Hidden", 0, 1);
    hidden->presentationEnabled = false;
    auto shown = clip("Shown", 1, 2);
    top({ hidden, shown });
    show();
    // With nothing selected, only items enabled for presentation are handed over.
    EXPECT_EQ(names(controller->itemsToPlay()), QStringList({ "Shown" }));
    select({ hidden });
    // A selection counts for more than the flag: the item is played although its presentation is
    // off.
    EXPECT_EQ(names(controller->itemsToPlay()), QStringList({ "Hidden" }));
    shown->presentationEnabled = false;
    outline().clearSelection();
    // Now neither item is enabled and neither is selected, so nothing is left to play.
    EXPECT_TRUE(controller->itemsToPlay().empty());
}

TEST_F(PlaylistOutlineTest, APastedPictureGoesAfterTheSelectedItemInsideItsOpenGroup)
{
    auto group = header("Group");
    auto first = clip("First", 0, 1);
    adopt(group, { first, clip("Second", 1, 2) });
    top({ clip("Loose", 0, 1), group });
    show();
    auto* data = new QMimeData;
    data->setImageData(picture(Qt::green));
    // The clipboard takes ownership of the data, which is why it is created with new and never
    // deleted here.
    QApplication::clipboard()->setMimeData(data);
    // Row 2 is "First" inside the open group: the picture follows it there, not at the top level's index 3.
    select({ first });
    controller->paste();
    EXPECT_EQ(names(group->children()), QStringList({ "First", "Image", "Second" }));
    EXPECT_EQ(names(playlist->highlights()), QStringList({ "Loose", "Group" }));
    // A selected image item takes the picture instead.
    const auto image = group->children()[1];
    select({ image });
    auto* red = new QMimeData;
    red->setImageData(picture(Qt::red));
    QApplication::clipboard()->setMimeData(red);
    controller->paste();
    // The group still has three children, so the second paste added no item; it changed the
    // picture of the selected one.
    EXPECT_EQ(group->children().size(), 3u);
    EXPECT_EQ(image->image->pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(PlaylistOutlineTest, RemovingASharedGroupWithYesAnnouncesEachItemOnce)
{
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    auto server = listen();
    auto group = header("Group");
    auto inner = header("Inner");
    adopt(inner, { clip("Deep", 0, 1) });
    adopt(group, { clip("Child", 0, 1), inner });
    top({ group });
    PlaylistHighlight::ItemList all;
    // Collects the group with its descendants, the inner group included, so that all four can be
    // marked for sending.
    flattenPlaylistItems({ group }, true, all);
    for (const auto& item : all)
        item->remoteDispatchEnabled = true;
    show();
    spinEventLoop(10);
    server->log.clear();
    outline().removeItems({ group });
    // Group, Child, Inner and Deep make four messages. The spin that follows gives a fifth,
    // unwanted one the time to arrive.
    ASSERT_TRUE(waitUntil([&] { return playlist->highlights().empty() && server->log.size() >= 4; }));
    spinEventLoop(10); // nothing more is sent
    QStringList sorted = server->log;
    // Only the set of messages matters here, not their order. Sorting keeps repeats, so an item
    // announced twice would still fail the comparison.
    sorted.sort();
    EXPECT_EQ(sorted, QStringList({ "deleted Child", "deleted Deep", "deleted Group", "deleted Inner" }));

    // Inside another group, the removal from the parent tells of the descendants: still once each.
    auto outer = header("Outer");
    auto nested = header("Nested");
    adopt(nested, { clip("Leaf", 0, 1) });
    adopt(outer, { nested });
    top({ outer });
    for (const auto& item : { outer, nested, nested->children().front() })
        item->remoteDispatchEnabled = true;
    // top() has replaced the tree since the last show(), so the outline is reloaded before an item
    // of the new tree is removed.
    controller->reloadNow();
    spinEventLoop(10);
    server->log.clear();
    outline().removeItems({ nested });
    // Nested and its leaf make two messages; Outer stays in the playlist and is not announced.
    ASSERT_TRUE(waitUntil([&] { return outer->children().empty() && server->log.size() >= 2; }));
    spinEventLoop(10); // nothing more is sent
    sorted = server->log;
    sorted.sort();
    EXPECT_EQ(sorted, QStringList({ "deleted Leaf", "deleted Nested" }));
}
