#include "project/SubVideoOwner.h"

#include "platform/Dispatch.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistDocumentHost.h"
#include "playlist/PlaylistProjectHost.h"
#include "project/SubVideo.h"
#include "project/SubVideoWindow.h"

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
    if (!removed.empty())
        runOnMain([removed = std::move(removed)] {});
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
