/*
 * The playlist's tree view, which turns selection, context menu, keys and drags into work on
 * playlist items. Commands start from selectedItems, and menuForItems offers entries according to
 * the kinds of item it is given. Direct changes turn the playlist's shouldSave off until they are
 * done and then schedule a save. Clipboard, drop checks and drops go to the controller, without
 * which drags and drops are refused. dropPlace translates a point into a parent, an index and a
 * rectangle, and paintEvent draws that rectangle while a drag hovers.
 */
#include "playlist/ui/PlaylistOutlineView.h"

#include <QKeyEvent>

#include "platform/AlertStyle.h"
#include "platform/DragType.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/ui/PlaylistOutlineModel.h"
#include "playlist/ui/PlaylistViewController.h"
#include "project/PlaylistButtons.h"
#include "project/PlaylistDocument.h"
#include "project/PlaylistsMenu.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteDispatch.h"
#include "services/Functions.h"
#include "services/UserNotifications.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/ui/EditEvents.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <set>

namespace {

using ItemList = PlaylistOutlineView::ItemList;

QString outlineMenuTitle(const char* text)
{
    return localized(text, "playlist context menu");
}

// The entries of a playlist menu; a group's entry copies as its playlist does.
void addCopyEntries(QMenu& menu, const PlaylistMenu& entries, const std::function<void(const std::shared_ptr<Playlist>&)>& choose)
{
    for (const auto& entry : entries) {
        if (entry.separator) {
            menu.addSeparator();
            continue;
        }
        // Held weakly, so an open menu does not keep a closed playlist alive; choosing such an
        // entry does nothing.
        const std::weak_ptr<Playlist> target = entry.playlist;
        const auto run = [choose, target] {
            if (const auto held = target.lock())
                choose(held);
        };
        if (entry.submenu.empty()) {
            menu.addAction(entry.title, run);
            continue;
        }
        QMenu* sub = menu.addMenu(entry.title);
        sub->addAction(entry.title, run);
        addCopyEntries(*sub, entry.submenu, choose);
    }
}

} // namespace

PlaylistOutlineView::PlaylistOutlineView(QWidget* parent)
    : QTreeView(parent)
{
    setObjectName(QStringLiteral("outlineView"));
    setHeaderHidden(true);
    // Lets Qt measure one row and reuse its height, which requires every row to be equally tall.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    // The drop mark is drawn in paintEvent from m_dropIndicator, so Qt's own is turned off to
    // avoid showing two.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setAlternatingRowColors(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
}

// Out of line: a QPointer needs the complete controller type.
void PlaylistOutlineView::setController(PlaylistViewController* controller)
{
    m_controller = controller;
}

PlaylistOutlineModel* PlaylistOutlineView::outlineModel() const
{
    // Null when no model is set or it is of another class; callers that may run early have to test
    // for it.
    return qobject_cast<PlaylistOutlineModel*>(model());
}

// Returns nothing, rather than an empty list, when no row is selected. Otherwise the items come in
// display order, which matters because the menu and the insertion point go by the first one.
std::optional<ItemList> PlaylistOutlineView::selectedItems() const
{
    if (!selectionModel())
        return std::nullopt;
    // The selection model promises no particular order, hence the sort.
    QModelIndexList rows = selectionModel()->selectedRows();
    // In row order: parents come before their children.
    std::sort(rows.begin(), rows.end(), [this](const QModelIndex& a, const QModelIndex& b) {
        // Rows inside a collapsed group have an empty rectangle with top 0, so positions can tie;
        // the index comparison then decides.
        return visualRect(a).top() < visualRect(b).top() || (visualRect(a).top() == visualRect(b).top() && a < b);
    });
    ItemList items;
    for (const QModelIndex& row : rows) {
        if (PlaylistHighlight* item = PlaylistOutlineModel::itemAt(row))
            items.push_back(item->shared_from_this());
    }
    if (items.empty())
        return std::nullopt;
    return topmostPlaylistItems(items);
}

// Gives indexes for the items that have a visible place in the tree and leaves out the others, so
// the result can be shorter than `items`.
QModelIndexList PlaylistOutlineView::rowIndexes(const ItemList& items) const
{
    QModelIndexList rows;
    PlaylistOutlineModel* model = outlineModel();
    if (!model)
        return rows;
    for (const auto& item : items) {
        QModelIndex index = model->indexOf(item.get());
        // Inside a collapsed group there is no row.
        bool shown = index.isValid();
        // Every enclosing group has to be expanded: a clip in an open group inside a closed one is
        // left out. A top-level row has no parent, so the loop does not run.
        for (QModelIndex up = index.parent(); shown && up.isValid(); up = up.parent())
            shown = isExpanded(up);
        if (shown)
            rows.append(index);
    }
    return rows;
}

void PlaylistOutlineView::reloadRows(const ItemList& items)
{
    // Without a model rowIndexes is empty, so outlineModel() is not dereferenced. Rows in
    // collapsed groups need no repaint.
    for (const QModelIndex& index : rowIndexes(items))
        outlineModel()->itemChanged(PlaylistOutlineModel::itemAt(index));
}

// Builds the menu for `items`, or returns null for an empty list. The caller owns the result. The
// entries hold copies of the item pointers, so they act on these items even if the selection
// changes while the menu is open.
std::unique_ptr<QMenu> PlaylistOutlineView::menuForItems(const ItemList& items)
{
    if (items.empty())
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    std::set<PlaylistHighlightItemType> kinds;
    for (const auto& item : items)
        kinds.insert(item->type);
    const size_t count = items.size();
    const bool single = kinds.size() == 1;
    // True when every item is of the given kind. Two highlights and a picture make two kinds, so
    // `only` is false for each of them, and the entries for a single kind are left out while
    // renaming and colouring remain.
    const auto only = [&](PlaylistHighlightItemType kind) { return single && *kinds.begin() == kind; };
    const bool anyNotSlide = std::any_of(
        items.begin(), items.end(), [](const auto& item) { return item->type != PlaylistHighlightItemType::TitleSlide; });
    const auto& first = items.front();

    // Each entry is named by its action so that the tab's tests and the touch bar find it.
    QPointer<PlaylistOutlineView> self(this);
    // The `run` callbacks capture a plain `this`, so they are called through here after `self` has
    // been tested.
    const auto entry = [&](QMenu& into, const QString& title, const char* action, std::function<void()> run) {
        QAction* added = into.addAction(title);
        added->setObjectName(QString::fromLatin1(action));
        connect(added, &QAction::triggered, this, [self, run = std::move(run)] {
            if (self)
                run();
        });
        return added;
    };
    // A single title slide is opened in its editor instead of being renamed.
    const bool editSlide = only(PlaylistHighlightItemType::TitleSlide) && count == 1;
    if (editSlide)
        entry(*menu, outlineMenuTitle("Edit title slide"), "editTitleSlide", [this, first] { editTitleSlide(first); });
    if (!editSlide && anyNotSlide) {
        ItemList named = items;
        // Slides are taken out of a copy, so a mixed selection renames the rest: of a clip and a
        // slide, the clip alone is passed to askName.
        std::erase_if(named, [](const auto& item) { return item->type == PlaylistHighlightItemType::TitleSlide; });
        entry(*menu, outlineMenuTitle("Change name"), "rename", [this, named] { askName(named); });
    }
    if (only(PlaylistHighlightItemType::TitleSlide)) {
        QMenu* layouts = menu->addMenu(outlineMenuTitle("Change layout"));
        layouts->menuAction()->setObjectName(QStringLiteral("refactorTitleSlide"));
        for (const auto& preset : PlaylistTitleSlidePreset::fetchAll()) {
            const QString title = preset->name.isEmpty() ? localized("Title slide", "playlist context menu") : preset->name;
            entry(*layouts, title, "refactorTitleSlide",
                [this, items, preset] { changeTitleSlideStyle(items, preset); });
        }
    }
    if (only(PlaylistHighlightItemType::Highlight))
        entry(*menu, outlineMenuTitle("Change comment"), "comment", [this, items] { askComment(items); });
    if (only(PlaylistHighlightItemType::Highlight) && count == 1)
        entry(*menu, outlineMenuTitle("Resize"), "resize", [this, first] { resizeItem(first); });
    if (only(PlaylistHighlightItemType::Image) || only(PlaylistHighlightItemType::TitleSlide))
        entry(*menu, outlineMenuTitle("Change duration"), "duration", [this, items] { askDuration(items); });
    entry(*menu, outlineMenuTitle("Change colour"), "color", [this, first] { openColourPanel(first->color()); });
    if (kinds.contains(PlaylistHighlightItemType::Header) && count == 1)
        entry(*menu, outlineMenuTitle("Change colour of all sub highlights"), "colorSub",
            [this, first] { colourChildren(first); });
    if (only(PlaylistHighlightItemType::Highlight))
        entry(*menu, outlineMenuTitle("Edit events"), "events", [this, items] { editEvents(items); });
    const bool presentation = kinds.contains(PlaylistHighlightItemType::Highlight)
        || kinds.contains(PlaylistHighlightItemType::Image) || kinds.contains(PlaylistHighlightItemType::TitleSlide);
    if (presentation) {
        menu->addSeparator();
        // In a mixed selection the wording follows the first item. The same holds for the
        // importance entry below.
        entry(*menu, outlineMenuTitle(first->presentationEnabled ? "Hide in presentation" : "Show in presentation"),
            "showHide", [this, items] { toggleShowInPresentation(items); });
        entry(*menu, outlineMenuTitle(first->important ? "Remove marked as important" : "Mark as important"), "setImportant",
            [this, items] { toggleImportant(items); });
        menu->addSeparator();
        QMenu* finish = menu->addMenu(outlineMenuTitle("When highlight finishes"));
        for (const bool pause : { false, true })
            entry(*finish, outlineMenuTitle(pause ? "Pause the video" : "Continue playing"), "setPauseAfterHighlight",
                [this, items, pause] { setPauseAfterHighlight(items, pause); });
        QMenu* mode = menu->addMenu(outlineMenuTitle("Playback mode"));
        const std::pair<const char*, PlaylistHighlightPlaybackMode> modes[]
            = { { "Play once", PlaylistHighlightPlaybackMode::Normal },
                  { "Repeat once", PlaylistHighlightPlaybackMode::RepeatOnce },
                  { "Repeat", PlaylistHighlightPlaybackMode::Repeat } };
        for (const auto& [title, value] : modes) {
            // A local copy for the lambda to capture by value, since the loop's binding is gone
            // when the action is triggered.
            const PlaylistHighlightPlaybackMode chosen = value;
            entry(*mode, outlineMenuTitle(title), "setRepeat", [this, items, chosen] { setPlaybackMode(items, chosen); });
        }
        QMenu* speed = menu->addMenu(outlineMenuTitle("Speed"));
        const std::pair<const char*, float> speeds[] = { { "0.5x", 0.5f }, { "1x", 1.0f }, { "1.5x", 1.5f },
            { "2x", 2.0f }, { "4x", 4.0f }, { "6x", 6.0f }, { "8x", 8.0f } };
        for (const auto& [title, value] : speeds) {
            const float chosen = value;
            entry(*speed, QString::fromLatin1(title), "setSpeed", [this, items, chosen] { setSpeed(items, chosen); });
        }
        menu->addSeparator();
    }
    const auto list = playlist();
    // Stays null in a stand-alone playlist or when the host object is not a project. The angle and
    // copy entries below depend on this.
    ProjectDocument* project = list && list->document() && !list->playlistDocument()
        ? qobject_cast<ProjectDocument*>(list->document()->hostObject())
        : nullptr;
    // A project's layouts for any selection; in a stand-alone playlist one clip's own.
    std::shared_ptr<AngleLayouts> angleChoices;
    if (only(PlaylistHighlightItemType::Highlight) && project)
        angleChoices = project->angleLayouts();
    else if (only(PlaylistHighlightItemType::Highlight) && list && list->playlistDocument() && count == 1
        && first->standaloneAngles)
        angleChoices = first->standaloneAngles->layouts();
    {
        const auto& layouts = angleChoices;
        // A single layout leaves nothing to choose, so the submenu needs at least two.
        if (layouts && layouts->items.size() >= 2) {
            QMenu* angle = menu->addMenu(outlineMenuTitle("Angle"));
            for (const auto& layout : layouts->items)
                entry(*angle, layout->title, "setAngle", [this, items, layout] { setAngle(items, layout); });
        }
    }
    menu->addSeparator();
    QAction* remove = menu->addAction(outlineMenuTitle("Remove"));
    remove->setObjectName(QStringLiteral("remove"));
    connect(remove, &QAction::triggered, this, [this, items] { removeItems(items); });
    // With one playlist in the project there is no other to copy to, and the submenu is left out.
    if (only(PlaylistHighlightItemType::Highlight) && project && project->playlists().size() >= 2) {
        menu->addSeparator();
        QMenu* copyTo = menu->addMenu(outlineMenuTitle("Copy to"));
        copyTo->menuAction()->setObjectName(QStringLiteral("moveto"));
        // The project's other playlists, then the open stand-alone playlists, each with its groups.
        QPointer<PlaylistOutlineView> self(this);
        // Copies the selection as it is when the entry is chosen, not the captured `items`. The
        // two agree when the menu comes from itemsForMenuAt, which selects the clicked row first.
        addCopyEntries(*copyTo, project->playlistsMenu(std::nullopt, list), [self](const std::shared_ptr<Playlist>& target) {
            if (self)
                self->copySelectedItems(target);
        });
    }
    return menu;
}

// Decides what a right-click acts on and may change the selection in doing so. Empty space gives
// nothing, and then no menu opens.
std::optional<ItemList> PlaylistOutlineView::itemsForMenuAt(const QPoint& point, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return std::nullopt;
    // A click on a selected row keeps the whole selection, so a menu for several items stays
    // possible. On an unselected row the click replaces the selection, or adds to it while Shift
    // or Control is held.
    if (!selectionModel()->isRowSelected(index.row(), index.parent())) {
        const bool extend = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
        selectionModel()->select(index,
            (extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) | QItemSelectionModel::Rows);
    }
    std::optional<ItemList> items = selectedItems();
    // If selecting the row yielded no items, the menu still works on the clicked one alone.
    if (!items || items->empty()) {
        PlaylistHighlight* item = PlaylistOutlineModel::itemAt(index);
        if (!item)
            return std::nullopt;
        items = ItemList { item->shared_from_this() };
    }
    return items;
}

void PlaylistOutlineView::contextMenuEvent(QContextMenuEvent* event)
{
    const std::optional<ItemList> items = itemsForMenuAt(event->pos(), event->modifiers());
    if (!items)
        return;
    // exec() blocks until the menu closes, so the unique_ptr may destroy it at the end of this
    // statement.
    if (std::unique_ptr<QMenu> menu = menuForItems(*items))
        menu->exec(event->globalPos());
}

// Removes the items at once, except that a group with children, given alone, needs an answer
// first. An empty group, or a group among several items, goes without a question.
void PlaylistOutlineView::removeItems(const ItemList& items)
{
    const auto list = playlist();
    if (list && !items.empty()) {
        const auto group = std::find_if(items.begin(), items.end(),
            [](const auto& item) { return item->type == PlaylistHighlightItemType::Header; });
        if (group != items.end() && items.size() == 1 && !(*group)->children().empty()) {
            QPointer<PlaylistOutlineView> self(this);
            const std::shared_ptr<PlaylistHighlight> held = *group;
            Functions::showAlertWithButtons(
                localized("Do you want to remove the items in the group from the playlist?",
                    "message on remove a group from a playlist."),
                { localized("Yes", "yes button"),
                    localized("No, move to parent",
                        "button NO, will move all playlist items in this group to the parent of the deleted highlight "
                        "(can be root or another highlight)."),
                    localized("Cancel", "Cancel button") },
                AlertStyle::informational, window(), [self, held](int answer) {
                    if (self)
                        self->removeGroup(held, answer);
                });
            // The work continues in removeGroup when the user answers; nothing has been changed
            // yet, and shouldSave is still as it was.
            return;
        }
    }
    // Saving is held back during the loop, so removing five items ends in the one scheduled save
    // below.
    if (list)
        list->shouldSave = false;
    // The still-frame files stay: the timeline's highlights share them.
    for (const auto& item : items)
        item->removeFromParent();
    if (list) {
        list->shouldSave = true;
        list->scheduleSave(true);
    }
}

// Acts on the alert's answer, by button position: the first removes the group with its contents,
// the second keeps the children by moving them out, the third cancels. The order of the buttons in
// removeItems must therefore match.
void PlaylistOutlineView::removeGroup(const std::shared_ptr<PlaylistHighlight>& group, int answer)
{
    if (answer == ModalResponse::thirdButton || !group)
        return;
    const auto list = playlist();
    if (list)
        list->shouldSave = false;
    if (answer == ModalResponse::secondButton) {
        const auto parent = group->parent();
        // A copy, because each move takes a child out of the group's own list, and iterating over
        // that list would skip or invalidate entries. The parent is null for a top-level group.
        const ItemList children = group->children();
        for (const auto& child : children)
            child->move(parent, std::nullopt);
    }
    // With "Yes" the descendants leave with the group; the group's removal tells companion apps of the group only,
    // so each descendant is told of here, once.
    if (answer == ModalResponse::firstButton && group->remoteDispatchEnabled && group->document()) {
        ItemList descendants;
        flattenPlaylistItems(group->children(), true, descendants);
        const auto& dispatch = group->document()->remoteDispatch();
        for (const auto& item : descendants) {
            const auto owner = item->playlist();
            // Each descendant is checked by itself: it must allow dispatching, belong to a shared
            // playlist, and there must be someone listening. This happens before the group leaves,
            // while the descendants are still in place.
            if (item->remoteDispatchEnabled && owner && owner->isShared() && dispatch && dispatch->hasReceivers())
                dispatch->playlistHighlightDeleted(item);
        }
    }
    group->removeFromParent();
    if (list) {
        list->shouldSave = true;
        list->scheduleSave(true);
    }
}

void PlaylistOutlineView::editEvents(const ItemList& items)
{
    const auto list = playlist();
    if (!list || items.empty() || !items.front()->playlist())
        return;
    // Kept in a member so that the editor lives on after this function returns; showWindow reports
    // back through the callback.
    m_eventEditWindow = std::make_shared<EditEvents>(items.front()->playlist(), items, false);
    auto* project = list->document() ? qobject_cast<ProjectDocument*>(list->document()->hostObject()) : nullptr;
    // A stand-alone playlist shows the sheet on this view's window, a project on the window it
    // names for sheets. With neither, nothing is shown.
    QWidget* sheetWindow = list->playlistDocument() ? window() : project ? project->windowForSheet() : nullptr;
    if (!sheetWindow)
        return;
    QPointer<PlaylistOutlineView> self(this);
    const std::weak_ptr<Playlist> weak = list;
    m_eventEditWindow->showWindow(sheetWindow, [self, weak, items] {
        // The save does not depend on the view: it is scheduled even if the outline has been
        // destroyed, as long as the playlist still exists. Refreshing the rows and closing the
        // editor do need the view.
        if (const auto playlist = weak.lock())
            playlist->scheduleSave(false);
        if (!self)
            return;
        self->reloadRows(items);
        if (self->m_eventEditWindow)
            self->m_eventEditWindow->close();
    });
}

// Copies the current selection into `target` in one of two ways: a project's playlist gets
// duplicated items, a stand-alone one gets timeline highlights to import. Copying out of a
// stand-alone playlist is not done here.
void PlaylistOutlineView::copySelectedItems(const std::shared_ptr<Playlist>& target)
{
    const auto list = playlist();
    if (!target || (list && list->playlistDocument()))
        return;
    const std::optional<ItemList> items = selectedItems();
    if (!items || items->empty())
        return;
    if (PlaylistDocumentHost* host = target->playlistDocument()) {
        // Into a stand-alone playlist the clips go with their footage, cut from their project.
        auto* standalone = qobject_cast<PlaylistDocument*>(host->hostObject());
        PlaylistProjectHost* owner = items->front()->document();
        auto* project = owner ? qobject_cast<ProjectDocument*>(owner->hostObject()) : nullptr;
        if (!standalone || !project)
            return;
        std::vector<std::shared_ptr<Highlight>> highlights;
        std::vector<std::shared_ptr<Row>> rows;
        for (const auto& item : *items) {
            // Items for which no timeline highlight is found are left out of the import.
            if (auto highlight = PlaylistButtons::timelineHighlight(*item, *project, rows))
                highlights.push_back(highlight);
        }
        standalone->importHighlights(highlights, nullptr, -1);
        return;
    }
    ItemList copies;
    for (const auto& item : *items) {
        if (auto copy = item->duplicate(true)) {
            // The copies are all made and assigned to the target before the first is added, so
            // adding does not alter what is being copied. A failed duplicate is skipped.
            copy->setPlaylist(target);
            copies.push_back(copy);
        }
    }
    target->shouldSave = false;
    for (const auto& copy : copies)
        target->addHighlights(copy, -1, true);
    target->shouldSave = true;
    target->scheduleSave(true);
    const QString title = items->size() == 1
        ? localized("Added %@ to %@",
            "Added a highlight to a playlust notification banner, args = highlight name, playlist name",
            items->front()->name(), target->name())
        : localized("Added %@ highlights to %@",
            "Added x amount of highlights to a playlist, args = count of highlights, playlist name",
            QString::number(items->size()), target->name());
    UserNotifications::post(title);
}

void PlaylistOutlineView::mousePressEvent(QMouseEvent* event)
{
    // The tree handles the press first; a press on empty space then clears the selection whatever
    // modifier keys are held.
    QTreeView::mousePressEvent(event);
    if (!indexAt(event->position().toPoint()).isValid())
        clearSelection();
}

bool PlaylistOutlineView::event(QEvent* event)
{
    // Select All of the outline's own rows, not the window's command (which selects the timeline's).
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) {
        // Accepting the override makes Qt deliver the keys as an ordinary key press instead of
        // firing a shortcut. The press then arrives in keyPressEvent, where the tree selects its
        // rows unless the controller takes it.
        event->accept();
        return true;
    }
    return QTreeView::event(event);
}

void PlaylistOutlineView::keyPressEvent(QKeyEvent* event)
{
    // The controller has the first say; a key it handles reaches neither copy and paste nor the
    // tree's own navigation.
    if (m_controller && m_controller->handleKey(*event))
        return;
    if (event->matches(QKeySequence::Copy) && m_controller) {
        m_controller->copy();
        return;
    }
    if (event->matches(QKeySequence::Paste) && m_controller) {
        m_controller->paste();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// --- drags

void PlaylistOutlineView::startDrag(Qt::DropActions)
{
    const std::optional<ItemList> items = selectedItems();
    if (!items || !m_controller)
        return;
    auto* data = new QMimeData;
    // The data has no owner until it is given to a QDrag, so it is deleted here when the
    // controller writes nothing to drag.
    if (!m_controller->writeItems(*items, *data)) {
        delete data;
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Blocks until the drop and offers a move by default. The result is not used, because
    // acceptDrop does the moving and no rows are removed here.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

// Finds where a drop at `point` would go: into a group, or before or after a row among its
// siblings. The indicator's height tells paintEvent what to draw: 2 pixels mean a line, a full row
// means a frame.
PlaylistOutlineView::DropPlace PlaylistOutlineView::dropPlace(const QPoint& point) const
{
    DropPlace place;
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) {
        // Below the last row: the end of the top level.
        const QModelIndex last = outlineModel() && outlineModel()->rowCount() > 0
            ? outlineModel()->index(outlineModel()->rowCount() - 1, 0)
            : QModelIndex();
        const QRect rect = last.isValid() ? visualRect(last) : QRect();
        // An empty outline has no last row, so the line is drawn at the very top.
        place.indicator = QRect(0, rect.isValid() ? rect.bottom() : 0, viewport()->width(), 2);
        return place;
    }
    PlaylistHighlight* item = PlaylistOutlineModel::itemAt(index);
    const QRect rect = visualRect(index);
    const bool group = item->type == PlaylistHighlightItemType::Header;
    const int y = point.y() - rect.top();
    // A group row has three zones and any other row two. With a height of 24, a group's edge is 6:
    // y from 0 to 5 is before, 6 to 17 inside, 18 to 23 after. For a clip the edge is 12, so the
    // upper half is before and the lower half after.
    const int edge = group ? rect.height() / 4 : rect.height() / 2;
    const auto parentItem = index.parent().isValid() ? PlaylistOutlineModel::itemAt(index.parent())->shared_from_this()
                                                     : std::shared_ptr<PlaylistHighlight>();
    if (group && y >= edge && y < rect.height() - edge) {
        place.parent = item->shared_from_this();
        place.index = -1;
        place.indicator = QRect(0, rect.top(), viewport()->width(), rect.height());
        return place;
    }
    place.parent = parentItem;
    // Counts among the siblings: on row 3 the upper part gives index 3, the lower part 4.
    place.index = index.row() + (y < edge ? 0 : 1);
    place.indicator = QRect(rect.left(), y < edge ? rect.top() : rect.bottom(), viewport()->width(), 2);
    return place;
}

// Asks the controller whether the drop is allowed and how. It is shared by entering, moving and
// dropping, so the pointer shown during the drag follows the same rules as the drop itself.
Qt::DropAction PlaylistOutlineView::dropAction(QDropEvent* event, const DropPlace& place) const
{
    if (!m_controller)
        return Qt::IgnoreAction;
    const bool alt = event->modifiers().testFlag(Qt::AltModifier);
    return m_controller->validateDrop(*event->mimeData(), event->source(), place.parent, place.onItem, alt);
}

void PlaylistOutlineView::dragEnterEvent(QDragEnterEvent* event)
{
    const Qt::DropAction action = dropAction(event, dropPlace(event->position().toPoint()));
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    // The action is set explicitly and then accepted with accept(); acceptProposedAction() would
    // put the proposed action back in its place.
    event->setDropAction(action);
    event->accept();
}

void PlaylistOutlineView::dragMoveEvent(QDragMoveEvent* event)
{
    const DropPlace place = dropPlace(event->position().toPoint());
    const Qt::DropAction action = dropAction(event, place);
    // A refused place shows no mark. The whole viewport is repainted, because the mark of the
    // previous position has to be erased as well.
    m_dropIndicator = action == Qt::IgnoreAction ? QRect() : place.indicator;
    viewport()->update();
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void PlaylistOutlineView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dropIndicator = QRect();
    viewport()->update();
    QTreeView::dragLeaveEvent(event);
}

void PlaylistOutlineView::dropEvent(QDropEvent* event)
{
    // Cleared before anything is decided, so the mark disappears for a refused drop too.
    m_dropIndicator = QRect();
    viewport()->update();
    // Computed anew from the drop's own position rather than taken from the last move event.
    const DropPlace place = dropPlace(event->position().toPoint());
    const Qt::DropAction action = dropAction(event, place);
    if (action == Qt::IgnoreAction || !m_controller) {
        event->ignore();
        return;
    }
    // The last argument is true just for a copy within this outline; a copy coming from another
    // source passes false.
    const bool taken = m_controller->acceptDrop(*event->mimeData(), event->source(), place.parent, place.index,
        action == Qt::CopyAction && event->source() == this);
    if (!taken) {
        event->ignore();
        return;
    }
    // The items moved themselves: nothing for the source to remove.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PlaylistOutlineView::paintEvent(QPaintEvent* event)
{
    // The rows are painted first, so that the hint and the drop mark lie on top of them.
    QTreeView::paintEvent(event);
    if (!m_emptyHint.isEmpty() && model() && model()->rowCount() == 0) {
        // This painter ends with the block. Two painters cannot be active on one viewport, and the
        // drop mark below opens its own.
        QPainter hint(viewport());
        hint.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        hint.drawText(viewport()->rect().adjusted(24, 24, -24, -24), Qt::AlignCenter | Qt::TextWordWrap, m_emptyHint);
    }
    if (m_dropIndicator.isNull())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().highlight().color(), 2));
    painter.setBrush(Qt::NoBrush);
    // A frame marks a drop into a group, a line a drop between rows. The frame is drawn one pixel
    // further in because the pen is two wide and would otherwise spill over the row's edge.
    if (m_dropIndicator.height() > 2)
        painter.drawRect(m_dropIndicator.adjusted(1, 1, -1, -1));
    else
        painter.drawLine(m_dropIndicator.topLeft(), m_dropIndicator.topRight());
}
