#include "project/SubVideoOwner.h"

#include "platform/Dispatch.h"
#include "platform/SerialQueue.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistDocumentHost.h"
#include "playlist/PlaylistProjectHost.h"
#include "project/SubVideo.h"
#include "project/SubVideoWindow.h"
#include "video/AssetChecks.h"

#include <QCoreApplication>

SubVideoOwner::~SubVideoOwner() = default;

SubVideoOwner* SubVideoOwner::of(const Playlist& playlist)
{
    QObject* host = nullptr;
    if (playlist.document())
        host = playlist.document()->hostObject();
    else if (playlist.playlistDocument())
        host = playlist.playlistDocument()->hostObject();
    return dynamic_cast<SubVideoOwner*>(host);
}

namespace {

// Sub-videos whose windows closed, released on the next turn of the main loop (the window asking is still closing),
// or, when the application ends before that turn, as its object begins to go: released with the undelivered events
// instead, their windows would post events under the lock the application's end holds while it drops them, and hang.
std::vector<std::shared_ptr<SubVideo>>& closingSubVideos()
{
    static std::vector<std::shared_ptr<SubVideo>> closing;
    return closing;
}

void releaseAtApplicationEnd();

void releaseClosingSubVideos()
{
    qRemovePostRoutine(releaseAtApplicationEnd);
    auto released = std::move(closingSubVideos());
    closingSubVideos().clear();
    released.clear();
}

// The end of the main loop: released while the application is whole, then the pictures their thumbnails were
// still drawing on the shared background queue are awaited (a cancelled run stops after its current picture), so
// no picture is drawn once the application object goes.
void releaseAtQuit()
{
    releaseClosingSubVideos();
    AssetChecks::checkQueue().sync([] {});
}

void releaseAtApplicationEnd()
{
    releaseClosingSubVideos();
    // What the windows gave up with deleteLater goes now, while the application can still deliver it.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

SubVideoList::SubVideoList() = default;
SubVideoList::~SubVideoList() = default;

void SubVideoList::append(std::shared_ptr<SubVideo> subVideo)
{
    if (subVideo)
        m_items.push_back(std::move(subVideo));
}

void SubVideoList::remove(const SubVideoWindow* window)
{
    std::vector<std::shared_ptr<SubVideo>> removed;
    std::erase_if(m_items, [&](const std::shared_ptr<SubVideo>& subVideo) {
        if (subVideo->windowController() != window)
            return false;
        removed.push_back(subVideo);
        return true;
    });
    if (removed.empty())
        return;
    if (!QCoreApplication::instance())
        return; // no windows without an application: released here
    auto& closing = closingSubVideos();
    const bool first = closing.empty();
    closing.insert(closing.end(), removed.begin(), removed.end());
    if (first) {
        // At the end of the main loop while the application is whole; the post routine covers an application that
        // never ran its loop again.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(),
            releaseAtQuit, Qt::SingleShotConnection);
        qAddPostRoutine(releaseAtApplicationEnd);
        runOnMain(releaseClosingSubVideos);
    }
}

void SubVideoList::closeAll()
{
    for (const auto& subVideo : std::vector(m_items))
        if (SubVideoWindow* window = subVideo->windowController())
            window->close();
    m_items.clear();
}

std::optional<QString> SubVideoOwner::storedHighlightschemePath(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return stored.toString();
}
