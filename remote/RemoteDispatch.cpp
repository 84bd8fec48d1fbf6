/*
 * Wraps each announced change in a small function and hands it to the receivers it concerns: both,
 * the server alone or the web hook alone. Apart from rowEdited, the announcements pass through
 * queue, which picks between sending now and posting to the main thread, and end in sendNow. The
 * lambdas capture their arguments by value, because they may run after the announcing call has
 * returned.
 */
#include "remote/RemoteDispatch.h"

#include "platform/Dispatch.h"
#include "remote/RemoteEndpoint.h"

std::shared_ptr<RemoteDispatch> RemoteDispatch::create()
{
    // The constructor is private, out of reach of make_shared, hence the plain new. The object has
    // to be owned by a shared_ptr from the start: queue relies on weak_from_this, which would
    // otherwise give an empty pointer and lose every posted message.
    return std::shared_ptr<RemoteDispatch>(new RemoteDispatch());
}

void RemoteDispatch::dispatchAsync(std::function<void()> work)
{
    // Receivers are checked here only. Work already posted still runs if both have gone by then,
    // unlike a message from queue, so it must look at the receivers itself.
    if (!hasReceivers())
        return;
    if (isMainThread()) {
        work();
        return;
    }
    runOnMain(std::move(work));
}

void RemoteDispatch::toEach(std::function<void(RemoteEndpoint&)> send)
{
    queue(std::move(send), Receivers::both);
}

void RemoteDispatch::toServer(std::function<void(RemoteEndpoint&)> send)
{
    queue(std::move(send), Receivers::remoteServer);
}

void RemoteDispatch::queue(std::function<void(RemoteEndpoint&)> send, Receivers receivers)
{
    // Spares the main thread a wake-up when nobody listens; a receiver set after this point does
    // not get the change.
    if (!hasReceivers())
        return;
    if (isMainThread()) {
        sendNow(send, receivers);
        return;
    }
    runOnMain([weak = weak_from_this(), send = std::move(send), receivers] {
        // Looked at when the item runs: a receiver stopped and cleared since the call gets nothing.
        if (const auto dispatch = weak.lock())
            dispatch->sendNow(send, receivers);
    });
}

void RemoteDispatch::sendNow(const std::function<void(RemoteEndpoint&)>& send, Receivers receivers)
{
    // Copies: a receiver may detach itself while it sends.
    if (receivers != Receivers::webHook) {
        // The tests exclude rather than select, so that both passes the two of them: both reaches
        // server and web hook, remoteServer only this block, webHook only the next.
        if (const auto server = m_remoteServer)
            send(*server);
    }
    if (receivers != Receivers::remoteServer) {
        // Read after the server has sent, so a web hook set or removed during that send already
        // counts.
        if (const auto webHook = m_webHook)
            send(*webHook);
    }
}

void RemoteDispatch::projectChanged()
{
    toEach([](RemoteEndpoint& endpoint) { endpoint.sendProject(); });
}

void RemoteDispatch::documentNameChanged()
{
    toEach([](RemoteEndpoint& endpoint) { endpoint.updateServiceName(); });
}

void RemoteDispatch::variablesChanged()
{
    toEach([](RemoteEndpoint& endpoint) { endpoint.sendVariables(); });
}

void RemoteDispatch::notification(const QString& text)
{
    toEach([text](RemoteEndpoint& endpoint) { endpoint.sendNotification(text); });
}

void RemoteDispatch::captureStarted()
{
    queue([](RemoteEndpoint& webHook) { webHook.captureStarted(); }, Receivers::webHook);
}

void RemoteDispatch::captureStopped()
{
    queue([](RemoteEndpoint& webHook) { webHook.captureStopped(); }, Receivers::webHook);
}

void RemoteDispatch::playlistAdded(const std::shared_ptr<Playlist>& playlist)
{
    // The captured pointer keeps the playlist alive until the item runs, but it is no snapshot:
    // edits made to the same object in between are visible to the receiver.
    toServer([playlist](RemoteEndpoint& server) { server.playlistAdded(playlist); });
}

void RemoteDispatch::playlistEdited(const std::shared_ptr<Playlist>& playlist)
{
    toServer([playlist](RemoteEndpoint& server) { server.playlistEdited(playlist); });
}

void RemoteDispatch::highlightsChanged()
{
    toEach([](RemoteEndpoint& endpoint) { endpoint.sendAllHighlights(); });
}

void RemoteDispatch::highlightAdded(const std::shared_ptr<Highlight>& highlight)
{
    toEach([highlight](RemoteEndpoint& endpoint) { endpoint.highlightAdded(highlight); });
}

void RemoteDispatch::highlightEdited(const std::shared_ptr<Highlight>& before, const std::shared_ptr<Highlight>& after)
{
    toEach([before, after](RemoteEndpoint& endpoint) { endpoint.highlightEdited(before, after); });
}

void RemoteDispatch::highlightDeleted(const std::shared_ptr<Highlight>& highlight)
{
    toEach([highlight](RemoteEndpoint& endpoint) { endpoint.highlightDeleted(highlight); });
}

void RemoteDispatch::rowDeleted(const QString& rowName)
{
    toEach([rowName](RemoteEndpoint& endpoint) { endpoint.rowDeleted(rowName); });
}

void RemoteDispatch::rowEdited(const QString& oldName, const QString& newName, const QColor& color)
{
    // Does not go through queue, so it runs on the calling thread. The names and the colour are
    // passed on by reference; a caller that wraps this in dispatchAsync has to capture copies of
    // them.
    if (m_remoteServer)
        m_remoteServer->rowEdited(oldName, newName, color);
    if (m_webHook)
        m_webHook->rowEdited(oldName, newName, color);
}

void RemoteDispatch::playlistHighlightAdded(const std::shared_ptr<PlaylistHighlight>& item)
{
    toServer([item](RemoteEndpoint& server) { server.playlistHighlightAdded(item); });
}

void RemoteDispatch::playlistHighlightEdited(const std::shared_ptr<PlaylistHighlight>& item)
{
    toServer([item](RemoteEndpoint& server) { server.playlistHighlightEdited(item); });
}

void RemoteDispatch::playlistHighlightDeleted(const std::shared_ptr<PlaylistHighlight>& item)
{
    toServer([item](RemoteEndpoint& server) { server.playlistHighlightDeleted(item); });
}

void RemoteDispatch::playlistRefreshed(const std::shared_ptr<Playlist>& playlist)
{
    toServer([playlist](RemoteEndpoint& server) { server.playlistRefresh(playlist); });
}

void RemoteDispatch::playlistDeleted(const std::shared_ptr<Playlist>& playlist)
{
    toServer([playlist](RemoteEndpoint& server) { server.playlistDeleted(playlist); });
}
