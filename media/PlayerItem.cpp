#include "media/PlayerItem.h"

std::shared_ptr<PlayerItem> PlayerItem::create(const QString& path)
{
    std::shared_ptr<PlayerItem> item(new PlayerItem(path));
    std::weak_ptr<PlayerItem> weak = item;
    MediaAsset::loadAsync(path, [weak](MediaAsset::Result result) {
        if (auto item = weak.lock())
            item->finishLoading(std::move(result));
    });
    return item;
}

MediaTime PlayerItem::duration() const
{
    return m_asset ? m_asset->duration() : MediaTime::indefinite();
}

void PlayerItem::finishLoading(MediaAsset::Result result)
{
    if (result) {
        m_asset = *result;
        if (m_asset->hasVideo()) {
            m_status = Status::ReadyToPlay;
        } else {
            m_status = Status::Failed;
            m_error = MediaError(MediaErrorCode::NoVideoTrack, m_path);
        }
    } else {
        m_status = Status::Failed;
        m_error = result.error();
    }
    auto handlers = std::move(m_handlers);
    m_handlers.clear();
    for (auto& handler : handlers)
        handler(m_status);
}

void PlayerItem::whenLoaded(std::function<void(Status)> handler)
{
    if (m_status != Status::Unknown)
        handler(m_status);
    else
        m_handlers.push_back(std::move(handler));
}
