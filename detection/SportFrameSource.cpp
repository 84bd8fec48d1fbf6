/*
 * Takes the frames of one video from a single FrameGrabber, opened once per call, and hands each
 * result over before asking for the next.
 */
#include "detection/SportFrameSource.h"

#include "media/FrameGrabber.h"

SportFrameSource::~SportFrameSource() = default;

void FrameGrabberSportFrames::grab(const QString& path, const std::vector<double>& seconds, const Delivery& deliver)
{
    FrameGrabber::Options options;
    options.appliesRotation = false;
    // Frames far apart: nothing is stepped back to.
    options.cacheBytes = 0;
    auto grabber = FrameGrabber::open(path, options);
    for (std::size_t index = 0; index < seconds.size(); ++index) {
        // A file that cannot be opened still delivers an empty frame for each index, so the caller
        // hears about every requested time.
        if (!grabber) {
            deliver(index, std::nullopt);
            continue;
        }
        const FrameGrabber::Result frame = (*grabber)->frameAt(MediaTime::fromSeconds(seconds[index], 10000));
        deliver(index, frame ? std::optional<QImage>(frame->image) : std::nullopt);
    }
}
