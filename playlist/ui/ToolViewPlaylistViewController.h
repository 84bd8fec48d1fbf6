#pragma once

#include "playlist/ui/PlaylistSearchReplaceController.h"
#include "playlist/ui/PlaylistViewController.h"

#include <QPointer>

class QHBoxLayout;
class QLineEdit;
class QToolButton;

// The playlist tab of the project window's tool pane: the outline with the quick filter, the filter sheet's
// button, the search-and-replace button and the add, title-slide, sort and clearing commands above, and the play
// button and the display toggles below. It takes highlights dragged from the project's timeline, pictures, and
// items dragged inside it.
class ToolViewPlaylistViewController : public PlaylistViewController {
    Q_OBJECT
public:
    explicit ToolViewPlaylistViewController(QWidget* parent = nullptr);
    ~ToolViewPlaylistViewController() override;

    void setPlaylist(const std::shared_ptr<Playlist>& playlist) override;
    QToolButton* filterButton() const { return m_filterButton; }
    QLineEdit* quickFilterField() const { return m_quickFilterField; }
    QToolButton* searchReplaceBtn() const { return m_searchReplaceBtn; }
    // The search-and-replace panel opened last, while it is open.
    PlaylistSearchReplaceController* searchReplaceHover() const { return m_searchReplaceHover; }
    // A new search-and-replace panel at the search button (the previous one closes).
    void showSearchReplace();

    bool acceptDrop(const QMimeData& data, QObject* source, const std::shared_ptr<PlaylistHighlight>& parent, int index,
        bool copyOnly) override;
    // Highlights of the timeline's drag (a count, then one keyed archive per highlight) as new items under `parent`
    // at `index` (-1: the end), in order; false without a project playlist.
    bool importTimelineHighlights(
        const QByteArray& data, const std::shared_ptr<PlaylistHighlight>& parent, int index);

protected:
    void showEvent(QShowEvent* event) override;
    void filterActivated() override;
    void filterDeactivated() override;

private:
    // Below the outline play and the display toggles; beside the filter on `top` add group, picture and title
    // slide, and sort.
    void addCommandBar(QHBoxLayout& top);
    // The search button's magnifying glass, orange while the playlist's search runs.
    void updateSearchButton();

    std::vector<std::pair<QToolButton*, QString>> m_displayButtons;
    QToolButton* m_filterButton = nullptr;
    QLineEdit* m_quickFilterField = nullptr;
    QToolButton* m_searchReplaceBtn = nullptr;
    QPointer<PlaylistSearchReplaceController> m_searchReplaceHover;
    // The playlist's change signal tints the search button, whoever starts or ends the search.
    std::weak_ptr<Playlist> m_searchObserved;
    int m_searchObserver = 0;
};
