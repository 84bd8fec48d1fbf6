#pragma once

#include "widgets/SearchReplacePanel.h"

#include <memory>

class Playlist;
class PlaylistSearchReplace;

// The small panel in which the analyst searches a playlist and replaces text in it: the shared panel with the
// playlist's own parts to search (highlight names, comments, events, timed events, group names). It shows and
// edits the playlist's own search, which outlives the panel. Main thread only.
class PlaylistSearchReplaceController : public SearchReplacePanel {
    Q_OBJECT
public:
    explicit PlaylistSearchReplaceController(std::shared_ptr<Playlist> playlist, QWidget* parent = nullptr);

    // A new panel for `playlist` as a popup (it closes at a click elsewhere) below `anchor`, or above it where the
    // screen has no room below; beside `keepVisible` instead where it would cover it and the screen has room.
    // `owner` keeps it. The search field has the focus.
    static PlaylistSearchReplaceController* openPopup(
        const std::shared_ptr<Playlist>& playlist, QWidget* anchor, QWidget* owner, QWidget* keepVisible = nullptr);
    // Whether the playlist's search runs (the owners tint their search button by it).
    static bool searching(const Playlist* playlist);

    QCheckBox* searchHighlightNames() const { return m_searchHighlightNames; }
    QCheckBox* searchHighlightComments() const { return m_searchHighlightComments; }
    QCheckBox* searchEvents() const { return m_searchEvents; }
    QCheckBox* searchTimedEvents() const { return m_searchTimedEvents; }
    QCheckBox* searchGoupNames() const { return m_searchGoupNames; }

protected:
    SearchReplace* engine() const override;
    void applyOwnOptions() override;
    void runReplace(const QString& query, const QString& replacement) override;

private:
    PlaylistSearchReplace* searchReplace() const;

    std::shared_ptr<Playlist> m_playlist;
    QCheckBox* m_searchHighlightNames = nullptr;
    QCheckBox* m_searchHighlightComments = nullptr;
    QCheckBox* m_searchEvents = nullptr;
    QCheckBox* m_searchTimedEvents = nullptr;
    QCheckBox* m_searchGoupNames = nullptr;
};
