#pragma once

#include "playlist/PlaylistHighlightPlaybackMode.h"

#include <QPointer>
#include <QTreeView>

#include <memory>
#include <optional>
#include <vector>

class EditEvents;
class Playlist;
class PlaylistHighlight;
class PlaylistOutlineModel;
class PlaylistViewController;
class QMenu;
class AngleLayout;
class PlaylistTitleSlidePreset;
class QColorDialog;
class TitleSlideViewController;

// The outline that lists a playlist's items: groups with their children, highlights, images and title slides. Its
// controller is its model's owner and takes its drags, drops and keys. It builds the context menu by the selection
// and runs its item edits (PlaylistItemEdits.cpp), "Remove" and "Copy to". A click outside every row deselects
// all. Main thread only.
class PlaylistOutlineView : public QTreeView {
    Q_OBJECT
public:
    using ItemList = std::vector<std::shared_ptr<PlaylistHighlight>>;

    explicit PlaylistOutlineView(QWidget* parent = nullptr);

    // Shown in the middle of an empty list (none: nothing), to say how to fill it.
    QString emptyHint() const { return m_emptyHint; }
    void setEmptyHint(const QString& hint)
    {
        m_emptyHint = hint;
        viewport()->update();
    }

    std::shared_ptr<Playlist> playlist() const { return m_playlist.lock(); }
    void setPlaylist(const std::shared_ptr<Playlist>& playlist) { m_playlist = playlist; }
    bool isFiltered() const { return m_isFiltered; }
    void setFiltered(bool filtered) { m_isFiltered = filtered; }
    void setController(PlaylistViewController* controller);
    PlaylistOutlineModel* outlineModel() const;

    // The items of the selected rows in row order, topmost only; nothing when no item is selected.
    std::optional<ItemList> selectedItems() const;
    // Rows showing the items (valid indexes only); empty when none is shown.
    QModelIndexList rowIndexes(const ItemList& items) const;
    void reloadRows(const ItemList& items);

    // The context menu for these items (count and kinds decide the entries); null without items.
    std::unique_ptr<QMenu> menuForItems(const ItemList& items);
    // The right-click at `point` (viewport coordinates): selects as the click asks and shows the menu's items.
    std::optional<ItemList> itemsForMenuAt(const QPoint& point, Qt::KeyboardModifiers modifiers);

    // "Remove": a lone group with children asks first (Yes, No: move to parent, Cancel).
    void removeItems(const ItemList& items);
    // The answer to the group question (ModalResponse codes).
    void removeGroup(const std::shared_ptr<PlaylistHighlight>& group, int answer);
    // "Edit events": the event sheet for the items on the project's window; afterwards the playlist saves and the
    // rows show the new events. The sheet is kept until the next one.
    void editEvents(const ItemList& items);
    EditEvents* eventEditWindow() const { return m_eventEditWindow.get(); }
    // "Copy to": duplicates of the selected highlights at the end of `target`, with the banner.
    void copySelectedItems(const std::shared_ptr<Playlist>& target);

    // --- item edits of the menu; each is one undo step, saves the playlist and redraws the items' rows
    void setPlaybackMode(const ItemList& items, PlaylistHighlightPlaybackMode mode);
    void setPauseAfterHighlight(const ItemList& items, bool pause);
    void setSpeed(const ItemList& items, float speed);
    // The toggles set the opposite of the first item's value on all items.
    void toggleImportant(const ItemList& items);
    void toggleShowInPresentation(const ItemList& items);
    void setAngle(const ItemList& items, const std::shared_ptr<AngleLayout>& layout);
    // The title slides take the preset's style.
    void changeTitleSlideStyle(const ItemList& items, const std::shared_ptr<PlaylistTitleSlidePreset>& preset);
    // The questions, then the edits with their answers.
    void askName(const ItemList& items);
    void renameItems(const ItemList& items, const QString& name);
    void askComment(const ItemList& items);
    // Only white space removes the comments.
    void commentItems(const ItemList& items, const QString& comment);
    void askDuration(const ItemList& items);
    // A duration above 0 becomes every item's end and the default of new images; others change nothing.
    void setDuration(const ItemList& items, double seconds);
    // The colour panel, targeted at the selection: a colour picked there goes to the rows selected at that time.
    void openColourPanel(const QColor& color);
    QWidget* colourPanel() const;
    void applyColour(const ItemList& items, const QColor& color);
    // The group's own colour onto its direct children.
    void colourChildren(const std::shared_ptr<PlaylistHighlight>& group);
    // The sub-video window trimming the one clip.
    void resizeItem(const std::shared_ptr<PlaylistHighlight>& item);
    // The title-slide editor with the slide's content and duration; confirming stores them.
    void editTitleSlide(const std::shared_ptr<PlaylistHighlight>& item);
    TitleSlideViewController* titleSlideEditorWindow() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    // Where a drop at `point` goes: the parent group (none: the top level) and the child index (-1: on the group
    // or at the end); the line or frame that shows it.
    struct DropPlace {
        std::shared_ptr<PlaylistHighlight> parent;
        int index = -1;
        // A non-group item proposed as parent (refused).
        bool onItem = false;
        QRect indicator;
    };
    DropPlace dropPlace(const QPoint& point) const;
    Qt::DropAction dropAction(QDropEvent* event, const DropPlace& place) const;

    std::weak_ptr<Playlist> m_playlist;
    bool m_isFiltered = false;
    QPointer<PlaylistViewController> m_controller;
    QRect m_dropIndicator;
    QString m_emptyHint;
    std::shared_ptr<EditEvents> m_eventEditWindow;
    QPointer<QColorDialog> m_colourPanel;
    QPointer<TitleSlideViewController> m_titleSlideEditor;
};
