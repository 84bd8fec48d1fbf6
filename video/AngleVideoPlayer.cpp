/*
 * Drives a media player in project time by mapping times through the angle video before they reach
 * the player. The video is held weakly, so this object does not keep it alive.
 */
#include "video/AngleVideoPlayer.h"

#include "media/FrameStepping.h"
#include "media/PlayerItem.h"
#include "video/AngleVideo.h"

// Without a video, or with a fake one, the player is made without an item.
AngleVideoPlayer::AngleVideoPlayer(const std::shared_ptr<AngleVideo>& video)
    : m_video(video)
    , m_player(std::make_shared<Player>(video && !video->fakeVideo ? PlayerItem::create(video->url) : nullptr))
{
    // The analyst steps through the angles frame by frame, often after a long look at one.
    m_player->setKeepsPositionWhenReleasing(true);
}

MediaTime AngleVideoPlayer::fileTime(const MediaTime& projectTime) const
{
    auto video = m_video.lock();
    return video ? video->fileTime(projectTime) : projectTime;
}

void AngleVideoPlayer::seekToTime(const MediaTime& time, std::function<void(bool finished)> completion)
{
    m_player->seek(fileTime(time), std::move(completion));
}

void AngleVideoPlayer::setRate(double rate, const MediaTime& time)
{
    // The seek comes before the rate, so playback is not started from the old position.
    seekExactly(*m_player, fileTime(time));
    m_player->setRate(rate);
}
