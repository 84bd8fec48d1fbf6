#pragma once

#include <functional>
#include <memory>
#include <vector>

class Highlight;
class PlaylistDocument;
class PlaylistHighlight;
class QObject;

// What a stand-alone playlist document asks of its window. The windows' layer implements it and installs a maker
// at start-up; without one the document has no window (nothing is shown). Main thread.
class PlaylistDocumentWindow {
public:
    virtual ~PlaylistDocumentWindow();

    // The window shows the document's playlist (none yet while it reads).
    virtual void setDocument(PlaylistDocument* document) = 0;
    virtual void showWindow() = 0;
    virtual void hideWindow() = 0;
    // The playlist's outline shows its items again.
    virtual void reloadPlaylist() = 0;
    // The items of the playlist are being read: a progress of 0 to 100, or none once they are in.
    virtual void showLoading(bool loading, double percent) = 0;
    // The reports panel beside the playlist (a ReportPane), or null.
    virtual QObject* reportPane() const = 0;
    // Project highlights (all of one project) into the playlist under `group` at `index` (-1: the end), with
    // their footage cut into the package; false when nothing was started.
    virtual bool importHighlights(const std::vector<std::shared_ptr<Highlight>>& highlights,
        const std::shared_ptr<PlaylistHighlight>& group, int index)
        = 0;

    using Maker = std::function<std::unique_ptr<PlaylistDocumentWindow>()>;
    static void install(Maker maker);
    static std::unique_ptr<PlaylistDocumentWindow> make();
};
