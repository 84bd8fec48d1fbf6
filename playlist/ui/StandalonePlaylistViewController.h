#pragma once

#include "playlist/ui/PlaylistViewController.h"

#include <QVariantList>

#include <atomic>
#include <functional>

class Highlight;
class PlaylistDocument;
class PlaylistDocumentHost;
class PlaylistTitleSlideLayout;
class QProgressBar;
struct PlaylistItemsRecord;
struct PlaylistTitleSlideData;

// The outline of a stand-alone playlist: the shared outline with a progress bar while the items load, and the
// window told when a filter becomes active or is cleared. Its items keep their videos inside the package, so items
// from elsewhere never go in as they are: a project's come through the creation (their footage cut into
// "videos"), another package's through the copy of their files; only its own are inserted directly. Main thread.
class StandalonePlaylistViewController : public PlaylistViewController {
    Q_OBJECT
public:
    explicit StandalonePlaylistViewController(QWidget* parent = nullptr);
    ~StandalonePlaylistViewController() override;

    QProgressBar* loadingProgress() const { return m_loadingProgress; }
    void showLoading(bool loading, double percent);

    // Called with true when a filter becomes active, false when it is cleared.
    std::function<void(bool active)> filterChanged;

    // Sorts by "name", "color" or "starttime" (order -1 ascending, 1 descending): the selected groups' items, or
    // the whole playlist without a selected group.
    void sortPlaylist(const QString& key, int order);
    // Appends a title slide "Title slide" of `layout` with `data`, shown for `duration` seconds, and saves; refused
    // with an alert while a filter is active. The new item, or none.
    std::shared_ptr<PlaylistHighlight> addTitleSlide(const std::shared_ptr<PlaylistTitleSlideLayout>& layout,
        const PlaylistTitleSlideData& data, double duration);

    // The stand-alone document of the shown playlist, or null.
    PlaylistDocument* playlistDocument() const;

    // --- drops and pastes
    bool acceptDrop(const QMimeData& data, QObject* source, const std::shared_ptr<PlaylistHighlight>& parent, int index,
        bool copyOnly) override;
    // A record of stand-alone items: this package's own are inserted, another package's are copied in.
    void acceptItemsRecord(const QByteArray& data) override;
    // A record of project items: their footage is cut into the package.
    void insertItemsRecord(const QByteArray& data) override;
    // The open project the record names; its items go to the creation. The missing-document alert otherwise.
    bool insertProjectItemsRecord(
        const PlaylistItemsRecord& record, const std::shared_ptr<PlaylistHighlight>& target, int index);
    // Movie files become one clip each (copied into "videos"), one save for them all; false without movie files.
    bool dropMovieFiles(const QMimeData& data, const std::shared_ptr<PlaylistHighlight>& target, int index);
    // The timeline's highlights (a count, then one archive per highlight, each naming its project).
    bool dropTimelineHighlights(const QByteArray& data, const std::shared_ptr<PlaylistHighlight>& target, int index);
    // Project highlights, all of one project, sent here (buttons, "Copy to"): the creation with their project.
    bool importHighlights(const std::vector<std::shared_ptr<Highlight>>& highlights,
        const std::shared_ptr<PlaylistHighlight>& target, int index);
    // Where a paste goes: the first selected group, else the first selected item's group; none: the top level.
    std::shared_ptr<PlaylistHighlight> pasteTarget() const;

    // --- commands
    // With nothing selected, the shown items enabled for presentation; else the selection.
    void playSelectedHighlights();
    // The selection's clips (every shown one without a selection) as one video, or as one file per part.
    void exportVideo();
    void exportVideoParts();

    // --- creation (StandalonePlaylistCreation.cpp)
    // Inserts project items (groups with their children) under `target` at `index` (-1: the end) and cuts every
    // clip's footage from each angle of its project into "videos" under the creation sheet; when the parts are in,
    // the items are rebuilt for the package and the playlist saves. Cancel, and clips whose parts fail, take their
    // items out again (their written parts are marked for the clean-up). False when nothing was started.
    bool createStandalonePlaylist(const ItemList& items, ProjectDocument* source,
        const std::shared_ptr<PlaylistHighlight>& target, int index);
    // Runs of the creation still waiting for their parts.
    int creationsRunning() const;

    // --- copying (StandalonePlaylistCopying.cpp)
    // Items of another package (its record): their files are copied in the background under the sheet, then the
    // items go in; false when the copy did not start.
    bool copyStandaloneItems(const PlaylistItemsRecord& record, const std::shared_ptr<PlaylistHighlight>& target,
        int index, bool append = false);
    // A movie file as one clip (a copy in "videos", named after the file); false, after its alert, when it does not
    // play or cannot be copied.
    bool addMovieFile(const QString& path, const std::shared_ptr<PlaylistHighlight>& target, int index);
    // A copy runs in the background.
    bool isCopying() const { return bool(m_copy); }
    // The copy running in the background stops before its next item.
    void cancelCopying();
    // Waits until a copy running in the background is in (tests, benchmarks).
    bool waitForCopy(int timeoutMs);

protected:
    void filterActivated() override;
    void filterDeactivated() override;
    QStringList acceptedFileSuffixes() const override;

private:
    struct Creation;
    struct Copy;
    void showMissingDocumentAlert() const;
    // Inserts under `target` (none: the top level) at `index` (-1: the end), keeping the items' order; "Add highlight".
    void insertItemsAt(const ItemList& items, const std::shared_ptr<PlaylistHighlight>& target, int index);
    void finishCreation(const std::shared_ptr<Creation>& run, bool cancelled);
    void partReported(const std::shared_ptr<Creation>& run, const std::shared_ptr<PlaylistHighlight>& item,
        const std::shared_ptr<class Angles>& angles, bool failed, float progress);

    QProgressBar* m_loadingProgress = nullptr;
    std::vector<std::shared_ptr<Creation>> m_creations;
    std::shared_ptr<Copy> m_copy;
};
