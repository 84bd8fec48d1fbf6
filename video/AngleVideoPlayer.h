#pragma once

#include "media/MediaTime.h"
#include "media/Player.h"

#include <functional>
#include <memory>

class AngleVideo;

// Plays one angle video in the angle editor. Its item is the whole file, so it is driven in project time:
// project time T is file time T - (start - trimStart). Main thread.
class AngleVideoPlayer {
public:
    explicit AngleVideoPlayer(const std::shared_ptr<AngleVideo>& video);

    std::shared_ptr<AngleVideo> video() const { return m_video.lock(); }
    Player& player() { return *m_player; }
    // For the view that shows the player's pictures.
    const std::shared_ptr<Player>& sharedPlayer() const { return m_player; }

    // An exact seek to project time `time`; once the video is gone, `time` is taken as file time. `completion`
    // gets true once the frame shows, false when a later seek superseded it or nothing can show (no file).
    void seekToTime(const MediaTime& time, std::function<void(bool finished)> completion = {});
    // Paused, decodes nothing ahead while held (Player::setDecodingAheadHeld).
    void setDecodingAheadHeld(bool held) { m_player->setDecodingAheadHeld(held); }
    // Starts at `rate` from project time `time` (the editor drives every player of an angle so).
    void setRate(double rate, const MediaTime& time);

private:
    MediaTime fileTime(const MediaTime& projectTime) const;

    std::weak_ptr<AngleVideo> m_video;
    std::shared_ptr<Player> m_player;
};
