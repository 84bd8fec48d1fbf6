#pragma once

#include "services/AngleLayoutPreset.h"

#include <QString>
#include <QtGlobal>
#include <QStringList>

#include <memory>
#include <vector>

class AnglesDelegate;

class QObject;
class UndoManager;

// What playlists and their items need of the stand-alone playlist document that holds them; the document of a
// stand-alone playlist package implements it and is held weakly (`WeakHost`). Main thread, except `isClosing`,
// which item imports read on their loading thread.
class PlaylistDocumentHost {
public:
    virtual ~PlaylistDocumentHost();

    virtual QObject* hostObject() = 0;
    virtual UndoManager* undoManager() const = 0;
    // The package folder; empty until the document is saved.
    virtual QString fileUrl() const = 0;
    virtual bool isClosing() const = 0;
    // Event viewers of the document recompute.
    virtual void dropEventViewerCache() = 0;
    // The layout presets written with the package.
    virtual std::vector<AngleLayoutPreset>& storedAngleLayouts() = 0;
    virtual void saveDocument() = 0;
    // File names in the package that the clean-up may now remove.
    virtual void confirmDeletedFiles(const QStringList& fileNames) = 0;
    // The report beside the playlist computes its results again.
    virtual void refreshReport() { }
    // A load of the playlist's items: started, progress 0 to 100 (main thread), ended.
    virtual void startLoadingUI() { }
    virtual void setLoadingProgress(double percent) { Q_UNUSED(percent) }
    virtual void finishLoadingUI() { }
    // The names of the items' events, with a time or without, each once, in name order (digits by value).
    virtual QStringList eventNames(bool timed) const
    {
        Q_UNUSED(timed)
        return {};
    }
    // Whether items read for this document check their videos and detect their field colours; a package read
    // only to copy its items from (they were checked there) does not.
    virtual bool checksVideos() const { return true; }
    // The delegate of the items' angle models, which offers the package's stored layouts; any thread.
    virtual std::shared_ptr<AnglesDelegate> anglesDelegate() const { return nullptr; }
};
