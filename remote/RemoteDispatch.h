#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <memory>

class Highlight;
class Playlist;
class PlaylistHighlight;
class RemoteEndpoint;

// Fans a project's model changes out to its remote server and its web hook. A change announced on the main thread
// goes out in the announcement's own turn, so that messages leave in the order of the changes and a tag costs the
// main thread no extra wake-up; one from another thread is queued on the main queue, holding the dispatch weakly,
// and goes to the receivers present when it runs. With neither receiver present a message is dropped, which is
// always the case until a remote server or web hook is started for the project.
class RemoteDispatch : public std::enable_shared_from_this<RemoteDispatch> {
public:
    static std::shared_ptr<RemoteDispatch> create();

    const std::shared_ptr<RemoteEndpoint>& remoteServer() const { return m_remoteServer; }
    void setRemoteServer(std::shared_ptr<RemoteEndpoint> server) { m_remoteServer = std::move(server); }
    const std::shared_ptr<RemoteEndpoint>& webHook() const { return m_webHook; }
    void setWebHook(std::shared_ptr<RemoteEndpoint> webHook) { m_webHook = std::move(webHook); }
    bool hasReceivers() const { return m_remoteServer || m_webHook; }

    // Runs `work` at once on the main thread, or queues it there from another, when a receiver exists; drops it
    // otherwise.
    void dispatchAsync(std::function<void()> work);
    // Recording or playback started or stopped, or capture mode changed.
    void projectChanged();
    void documentNameChanged();
    // The selected scheme's variables changed; a text for every device to show.
    void variablesChanged();
    void notification(const QString& text);
    // Recording started or stopped: the web hook's peers follow.
    void captureStarted();
    void captureStopped();
    void highlightsChanged();
    void highlightAdded(const std::shared_ptr<Highlight>& highlight);
    void highlightEdited(const std::shared_ptr<Highlight>& before, const std::shared_ptr<Highlight>& after);
    void highlightDeleted(const std::shared_ptr<Highlight>& highlight);
    void rowDeleted(const QString& rowName);
    // Items of a shared playlist, for the remote server only; the caller has checked that the item's playlist is
    // shared (the playlist lies above this layer).
    void playlistHighlightAdded(const std::shared_ptr<PlaylistHighlight>& item);
    void playlistHighlightEdited(const std::shared_ptr<PlaylistHighlight>& item);
    void playlistHighlightDeleted(const std::shared_ptr<PlaylistHighlight>& item);
    // A shared playlist whole again (after a sort or an emptying), or its removal; for the remote server only.
    void playlistRefreshed(const std::shared_ptr<Playlist>& playlist);
    void playlistDeleted(const std::shared_ptr<Playlist>& playlist);
    // A shared playlist made or renamed; for the remote server only.
    void playlistAdded(const std::shared_ptr<Playlist>& playlist);
    void playlistEdited(const std::shared_ptr<Playlist>& playlist);
    // Sends at once; callers off the main thread reach it through dispatchAsync.
    void rowEdited(const QString& oldName, const QString& newName, const QColor& color);

private:
    RemoteDispatch() = default;
    enum class Receivers { both, remoteServer, webHook };
    // `send` for each receiver present at the time it runs.
    void toEach(std::function<void(RemoteEndpoint&)> send);
    // `send` for the remote server present at the time it runs.
    void toServer(std::function<void(RemoteEndpoint&)> send);
    void queue(std::function<void(RemoteEndpoint&)> send, Receivers receivers);
    void sendNow(const std::function<void(RemoteEndpoint&)>& send, Receivers receivers);

    std::shared_ptr<RemoteEndpoint> m_remoteServer;
    std::shared_ptr<RemoteEndpoint> m_webHook;
};
