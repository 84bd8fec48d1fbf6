#pragma once

#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Angle;
class Highlightscheme;
class MainVideo;
class Playlist;
class QObject;
class Timeline;
class VideoPane;

// What companion apps are told of the project: its mode (0 post, 1 live, 2 capturing, 4 playing after capture),
// the main video's times, the player's rate (none without a player), its names, angles and identity.
struct RemoteProjectFigures {
    int mode = 0;
    double currentTime = 0;
    std::optional<float> playbackRate;
    double totalTime = 0;
    // Seconds since the main video's capture start; 0 without one.
    double currentCaptureTime = 0;
    // Empty when the project has none.
    QString name;
    QString captureName;
    std::vector<std::pair<QString, QUuid>> angles; // title and identity, in the project's order
    QUuid document;
    bool hasLiveStream = false;
};

// What the remote server needs of the project it publishes. The project implements it and is held weakly
// (`WeakHost`): once it is gone the server admits nobody and sends nothing. Main thread.
class RemoteProjectHost {
public:
    virtual ~RemoteProjectHost();
    virtual QObject* hostObject() = 0;
    virtual RemoteProjectFigures remoteProjectFigures() const = 0;
    // The project's angle with `uuid`, none when it has no such angle; whether its main video is recording.
    virtual std::shared_ptr<Angle> remoteProjectAngle(const QUuid& uuid) const = 0;
    virtual bool remoteProjectIsRecording() const = 0;

    // What the companion apps read and change: the current timeline, the main video and its pane (none without a
    // window), the playlists in the project's order, the scheme of the selected scheme tab (none without one).
    virtual const std::shared_ptr<Timeline>& timeline() const = 0;
    virtual MainVideo* mainVideo() const = 0;
    virtual VideoPane* videoPane() const = 0;
    virtual bool captureMode() const = 0;
    virtual std::vector<std::shared_ptr<Playlist>> remotePlaylists() const = 0;
    virtual std::shared_ptr<Highlightscheme> remoteHighlightscheme() const = 0;
    virtual void refreshTimeline(bool redraw) = 0;
};
