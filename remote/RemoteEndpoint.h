#pragma once

#include <QColor>
#include <QString>
#include <QVariantMap>

#include <memory>

class Highlight;
class Playlist;
class PlaylistHighlight;

// A receiver of model changes on the remote link: the remote server (companion apps) or the web hook.
// Called on the main thread.
class RemoteEndpoint {
public:
    virtual ~RemoteEndpoint() = default;
    // Ends the receiver's link: its peers are closed and its service goes. The project calls it as it closes.
    virtual void stop() { }
    // The project's figures (mode, times, rate, names, angles) to every client.
    virtual void sendProject() { }
    // The project's display name changed: the service name follows and the figures go out again.
    virtual void updateServiceName() { }
    // The variables of the selected scheme, and a text to show, to every client.
    virtual void sendVariables() { }
    virtual void sendNotification(const QString& text) { Q_UNUSED(text) }
    virtual void sendAllHighlights() = 0;
    virtual void highlightAdded(const std::shared_ptr<Highlight>& highlight) = 0;
    virtual void highlightEdited(const std::shared_ptr<Highlight>& before, const std::shared_ptr<Highlight>& after) = 0;
    virtual void highlightDeleted(const std::shared_ptr<Highlight>& highlight) = 0;
    virtual void rowDeleted(const QString& rowName) = 0;
    virtual void rowEdited(const QString& oldName, const QString& newName, const QColor& color) = 0;
    // Items of shared playlists; the web hook ignores them.
    virtual void playlistHighlightAdded(const std::shared_ptr<PlaylistHighlight>& item) { Q_UNUSED(item) }
    virtual void playlistHighlightEdited(const std::shared_ptr<PlaylistHighlight>& item) { Q_UNUSED(item) }
    virtual void playlistHighlightDeleted(const std::shared_ptr<PlaylistHighlight>& item) { Q_UNUSED(item) }
    // The whole shared playlist again, to every client; and its removal.
    virtual void playlistRefresh(const std::shared_ptr<Playlist>& playlist) { Q_UNUSED(playlist) }
    virtual void playlistDeleted(const std::shared_ptr<Playlist>& playlist) { Q_UNUSED(playlist) }
    // A shared playlist made (with its items) or renamed (without them); the web hook ignores them.
    virtual void playlistAdded(const std::shared_ptr<Playlist>& playlist) { Q_UNUSED(playlist) }
    virtual void playlistEdited(const std::shared_ptr<Playlist>& playlist) { Q_UNUSED(playlist) }
    // The project's recording started or stopped: for the web hook's peers that follow its capture.
    virtual void captureStarted() { }
    virtual void captureStopped() { }
    // Sends a numbered action of the link with its payload to every client allowed to receive it; a receiver
    // that broadcasts nothing (the web hook) ignores it.
    virtual void broadcast(int action, const QVariantMap& payload)
    {
        Q_UNUSED(action)
        Q_UNUSED(payload)
    }
};
