#pragma once

#include "media/MediaTime.h"

#include <functional>

class MediaAsset;
class Player;

// One frame of the asset's video at its highest frame rate: 100 / (frames per second x 100, truncated) over
// its video tracks, whatever that rate (a 24p or 15p file steps by its own frames); 1/25 s when the asset has
// no video with a frame rate. Frame steps themselves are Player::stepForward / stepBackward.
MediaTime frameDuration(const MediaAsset& asset);
// One frame at `framesPerSecond`: 100 / (rate x 100, truncated), any positive rate (24p is 1/24 s); 1/25 s for a
// rate that is missing, not finite or too large to count in hundredths.
MediaTime frameDurationForFrameRate(double framesPerSecond);

// Seeks the player's item to `time` with zero tolerance, cancelling the seeks still pending. `completion` runs
// only when this seek finished, not when a later one superseded it. Without an item nothing happens.
void seekExactly(Player& player, const MediaTime& time, std::function<void()> completion = {});
