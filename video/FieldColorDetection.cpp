/*
 * Samples a few frames of a video and gathers their dominant colours in one record.
 * detectFieldColors queues the work and passes the result of detect to the completion. detect
 * copies what it needs from the asset, takes frames near the start, in the middle of long videos
 * and near the end, then matches the hues of the collected colours.
 */
#include "video/FieldColorDetection.h"

#include "media/FrameGrabber.h"
#include "media/MediaAsset.h"
#include "platform/SerialQueue.h"
#include "video/AngleVideoFieldColor.h"
#include "video/AngleVideoFieldColorCube.h"

#include <QCoreApplication>

#include <cmath>

SerialQueue& FieldColorDetection::fieldColorsQueue()
{
    // Made once, whichever thread asks first.
    static SerialQueue queue("com.Quorlane.AVAsset.fieldColors");
    return queue;
}

void FieldColorDetection::detectFieldColors(std::weak_ptr<const MediaAsset> asset, Completion completion)
{
    fieldColorsQueue().async([asset = std::move(asset), completion = std::move(completion)] {
        // Work still queued when the application ends is dropped, and its completion is not
        // called.
        if (!QCoreApplication::instance())
            return;
        completion(detect(asset));
    });
}

std::shared_ptr<AngleVideoFieldColor> FieldColorDetection::detect(const std::weak_ptr<const MediaAsset>& asset)
{
    double duration = 0;
    QString path;
    {
        // The strong reference ends with this block, so the slow decoding does not keep the asset
        // alive.
        auto strong = asset.lock();
        if (!strong || !strong->duration().isNumeric())
            return nullptr;
        duration = strong->duration().seconds();
        path = strong->path();
    }
    auto record = std::make_shared<AngleVideoFieldColor>();
    // One decoder for all samples: frames of one file, asked for in order.
    std::unique_ptr<FrameGrabber> grabber;
    bool grabberFailed = false;

    // False when the sample could not be taken (asset gone, no frame); a frame without colour is a success.
    const auto sample = [&](double time) {
        // Checked before every sample, so a vanished asset stops further decoding; colours found
        // until then stay in the record. One failed opening also rules out later attempts.
        if (asset.expired() || grabberFailed)
            return false;
        if (!grabber) {
            auto opened = FrameGrabber::open(path);
            if (!opened) {
                grabberFailed = true;
                return false;
            }
            grabber = std::move(*opened);
        }
        auto frame = grabber->frameAt(MediaTime::fromSeconds(time, 100));
        if (!frame || frame->image.isNull())
            return false;
        const auto colors = AngleVideoFieldColorCube::dominantColors(frame->image);
        if (!colors.empty())
            record->add(colors, time);
        return true;
    };

    // The early frame is tried only if 5 s is not available. A frame at 5 s without a field colour
    // counts as taken and brings no second try.
    if (!(duration > 5 && sample(5)))
        sample(0.1);
    // A video of 700 s is sampled at 5, 300, 600 and 695 s; one of 8 s at 5 and 7.9 s.
    if (duration > 600)
        for (double time = 300; time < duration; time += 300)
            sample(time);
    if (!(duration > 10 && sample(duration - 5)))
        sample(duration - 0.1);

    record->matchHues();
    // Tested after matchHues, so it judges what the matching leaves.
    return record->items.empty() ? nullptr : record;
}
