#pragma once

#include "detection/SportDetectorType.h"

#include <QString>

#include <memory>

class AngleLayout;
class AngleLayouts;
class MainVideo;
class Playlist;
class QObject;
class RemoteDispatch;
class UndoManager;
class Angles;

// What playlists and their items need of the project that holds them. The project implements it and is held
// weakly (`WeakHost`); without it an edit registers no undo, tells no companion app and stores nothing. Main
// thread, except `isClosing`, which item imports read on their loading thread.
class PlaylistProjectHost {
public:
    virtual ~PlaylistProjectHost();

    virtual QObject* hostObject() = 0;
    virtual UndoManager* undoManager() const = 0;
    // Never null while the host exists.
    virtual const std::shared_ptr<RemoteDispatch>& remoteDispatch() const = 0;
    // The package folder; empty while the project has no file.
    virtual QString fileUrl() const = 0;
    virtual bool isClosing() const = 0;

    // The layouts of the project's angles (never null) and those chosen for the main and the sub-video pane.
    virtual const std::shared_ptr<AngleLayouts>& angleLayouts() const = 0;
    virtual const std::shared_ptr<AngleLayout>& currentAngleLayout() const = 0;
    virtual const std::shared_ptr<AngleLayout>& currentSubVideoAngleLayout() const = 0;

    virtual SportDetectorType detectedSport() const = 0;
    virtual qint64 detectedSportVersion() const = 0;
    virtual double detectedSportConfidence() const = 0;

    // The transport state of the main video (its length bounds items); never null while the host exists.
    virtual MainVideo* mainVideo() const = 0;
    // The project's camera angles; null for a host without any.
    virtual const std::shared_ptr<Angles>& angles() const;

    // Writes the playlist's record into its file of the package.
    virtual void savePlaylist(const std::shared_ptr<Playlist>& playlist) = 0;
    // Removes the playlist's record file and images folder and takes it out of the project.
    virtual void deletePlaylistFile(const std::shared_ptr<Playlist>& playlist) = 0;
};
