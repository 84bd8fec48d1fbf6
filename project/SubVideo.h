#pragma once

#include "project/SubVideoOwner.h"

#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class HighlightProtocol;
class PlayerItem;
class ProjectDocument;
class SubVideoHighlight;
class SubVideoWindow;

// The model and loader of one sub-video window: the highlights a project or a stand-alone playlist plays one after
// another in a window of their own. The owner keeps it in its `subVideos` until the window closes; the sub-video
// owns its window, which refers back to it weakly. Main thread only.
class SubVideo : public std::enable_shared_from_this<SubVideo> {
public:
    using Highlights = std::vector<std::shared_ptr<HighlightProtocol>>;

    // Opens the window for the owner's highlights and loads their composition; the caller appends the result to
    // its `subVideos`. A project's main video pauses first; a stand-alone playlist's window plays its items
    // without headers and is named by the playlist.
    static std::shared_ptr<SubVideo> create(SubVideoOwner& owner, Highlights highlights, bool resizing);
    ~SubVideo();

    SubVideoOwner* owner() const;
    // The owner's project; none for a stand-alone playlist or once the project is gone.
    ProjectDocument* document() const;
    const std::optional<Highlights>& highlights() const { return m_highlights; }
    SubVideoWindow* windowController() const { return m_windowController.get(); }
    bool resizing() const { return m_resizing; }
    bool readOnly() const { return m_readOnly; }

    // The window is named after its highlights: "Goal (2)", or "Compilation (3)" when their names differ; the
    // count is of every highlight, also those left out of the composition.
    void updateTitle();
    // Leaves the owner's `subVideos` and forgets the highlights; the window calls it when it closes.
    void detach();
    // Builds the composition of the highlights that end after 0 and hands it to the window; while the project
    // records, waits for the recording (ten tries) and otherwise tells the analyst and closes the window.
    void loadPlayerItem();
    // Keeps what was drawn: the entries' playlist, or the project.
    void save();

    // The title and the count for `highlights` (exposed for the name rule alone).
    static QString titleFor(const Highlights& highlights);
    // The names of the highlights whose layout shows a video that is missing or cannot be read.
    static QStringList unreadableHighlights(const Highlights& highlights);

private:
    SubVideo() = default;
    void prepareAsPlaylistItems();
    void didLoadPlayerItem(std::shared_ptr<PlayerItem> item,
        const std::vector<std::shared_ptr<SubVideoHighlight>>& entries, const QSizeF& angleSize);
    // The resize rooms of the single entry; false when its kind cannot be resized.
    bool setResizeRooms(SubVideoHighlight& entry) const;
    void reportUnreadable(const Highlights& highlights) const;

    QPointer<QObject> m_ownerObject;
    SubVideoOwner* m_owner = nullptr;
    std::optional<Highlights> m_highlights;
    std::unique_ptr<SubVideoWindow> m_windowController;
    bool m_resizing = false;
    bool m_readOnly = false;
};
