#pragma once

#include "media/MediaAsset.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What a player plays: a file whose asset loads in the background. Main thread only.
class PlayerItem : public std::enable_shared_from_this<PlayerItem> {
public:
    enum class Status { Unknown, ReadyToPlay, Failed };

    // Starts loading at once; the status changes on the main thread when the load ends.
    static std::shared_ptr<PlayerItem> create(const QString& path);

    const QString& path() const { return m_path; }
    Status status() const { return m_status; }
    const std::optional<MediaError>& error() const { return m_error; }
    std::shared_ptr<const MediaAsset> asset() const { return m_asset; }
    // Indefinite until ready.
    MediaTime duration() const;

    // Called on the main thread with the new status; at once when the load already ended.
    void whenLoaded(std::function<void(Status)> handler);

private:
    explicit PlayerItem(QString path)
        : m_path(std::move(path))
    {
    }
    void finishLoading(MediaAsset::Result result);

    QString m_path;
    Status m_status = Status::Unknown;
    std::optional<MediaError> m_error;
    std::shared_ptr<const MediaAsset> m_asset;
    std::vector<std::function<void(Status)>> m_handlers;
};
