#pragma once

#include <memory>
#include <vector>

class AngleVideo;
class PlaylistHighlight;

// The angle videos of a stand-alone playlist's items: the highlights among `items` and their groups (depth first,
// headers left out), each with the videos of its own angles in order. Images, title slides and highlights
// without angles add none.
std::vector<std::shared_ptr<AngleVideo>> playlistAngleVideos(const std::vector<std::shared_ptr<PlaylistHighlight>>& items);
