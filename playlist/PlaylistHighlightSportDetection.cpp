// The sport detection of a stand-alone playlist's clip over its own angles.

#include "playlist/PlaylistHighlight.h"

#include "detection/SportDetector.h"
#include "platform/Dispatch.h"
#include "video/SportSampleSources.h"

// Runs only while no sport is set, so an earlier result is kept. The detector is stored in the
// item so that it outlives this call.
void PlaylistHighlight::detectSport()
{
    if (detectedSport != SportDetectorType::Default || type != PlaylistHighlightItemType::Highlight
        || !standaloneAngles)
        return;
    sportsDetector = std::make_shared<SportDetector>();
    sportsDetector->predict(sportSampleSources(*standaloneAngles),
        [weak = weak_from_this()](SportDetectorType sport, std::optional<double> confidence) {
            // The result is written on the main thread, and dropped if the item is gone by then.
            runOnMain([weak, sport, confidence] {
                if (auto item = weak.lock()) {
                    item->detectedSport = sport;
                    item->detectedSportVersion = 1;
                    item->detectedSportConfidence = confidence.value_or(0);
                }
            });
        });
}
