#pragma once

#include "playlist/ui/PlaylistViewController.h"

#include <functional>

class PlaylistTitleSlideLayout;
class QProgressBar;
struct PlaylistTitleSlideData;

// The outline of a stand-alone playlist: the shared outline with a progress bar while the items load, and the
// window told when a filter becomes active or is cleared. Main thread only.
class StandalonePlaylistViewController : public PlaylistViewController {
    Q_OBJECT
public:
    explicit StandalonePlaylistViewController(QWidget* parent = nullptr);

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

protected:
    void filterActivated() override;
    void filterDeactivated() override;

private:
    QProgressBar* m_loadingProgress = nullptr;
};
