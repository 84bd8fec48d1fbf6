#pragma once

#include <functional>
#include <memory>

class AngleVideoFieldColor;
class MediaAsset;
class SerialQueue;

// Finds the playing-field colours of a video in the background: one frame near the start (5 s, or 0.1 s for
// short clips or when that frame cannot be had), one every 300 s of videos longer than 600 s, one near the end
// (5 s, or 0.1 s, before it); each frame's band from 20 % to 70 % of its height gives at most one colour.
class FieldColorDetection {
public:
    using Completion = std::function<void(std::shared_ptr<AngleVideoFieldColor>)>;

    // "com.Quorlane.AVAsset.fieldColors": the detections, keying cubes and other background work of angles,
    // one item after another.
    static SerialQueue& fieldColorsQueue();

    // Runs on the field-colour queue, holding the asset weakly; `completion` runs there too, with the cleaned
    // record, or with nothing when no sample found a colour or the asset is gone.
    static void detectFieldColors(std::weak_ptr<const MediaAsset> asset, Completion completion);
    // The same on the calling thread.
    static std::shared_ptr<AngleVideoFieldColor> detect(const std::weak_ptr<const MediaAsset>& asset);
};
