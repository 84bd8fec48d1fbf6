#include "video/AngleLayout.h"

#include "media/Composition.h"
#include "services/Logging.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"

AngleLayout::AngleLayout(QString title, std::vector<AnglePosition> positions, std::optional<QUuid> uuid)
    : uuid(uuid ? *uuid : QUuid::createUuid())
    , title(std::move(title))
    , positions(std::move(positions))
{
    updateVideoSize();
}

namespace {
std::shared_ptr<AngleLayout> makeStillLayout()
{
    auto layout = std::make_shared<AngleLayout>();
    layout->title = QStringLiteral("Image");
    layout->videoSize = QSize(1280, 720);
    return layout;
}
} // namespace

const std::shared_ptr<AngleLayout>& AngleLayout::imageLayout()
{
    static const std::shared_ptr<AngleLayout> layout = makeStillLayout();
    return layout;
}

const std::shared_ptr<AngleLayout>& AngleLayout::stillImageLayout()
{
    static const std::shared_ptr<AngleLayout> layout = makeStillLayout();
    return layout;
}

QSize AngleLayout::renderSize() const
{
    return QSize(int(videoSize.width() * width), int(videoSize.height() * height));
}

void AngleLayout::updateVideoSize()
{
    videoSize = QSize(0, 0);
    highestNominalFrameDuration = MediaTime::positiveInfinity();
    for (const AnglePosition& position : positions) {
        auto angle = position.angle.lock();
        if (!angle)
            continue;
        // An angle contributes its smallest video, so one small file keeps the cell small.
        std::optional<QSize> smallest;
        std::optional<MediaTime> shortestFrame;
        for (const auto& video : angle->videos()) {
            QSize size(0, 0);
            if (video->asset && video->asset->hasVideo())
                size = video->asset->naturalSize();
            if (!smallest || size.height() < smallest->height())
                smallest = size;
            const MediaTime frame = video->nominalFrameDuration();
            if (!shortestFrame || frame < *shortestFrame)
                shortestFrame = frame;
        }
        if (smallest && smallest->height() > videoSize.height())
            videoSize = *smallest;
        if (shortestFrame && *shortestFrame < highestNominalFrameDuration)
            highestNominalFrameDuration = *shortestFrame;
    }
    if (videoSize == QSize(0, 0))
        videoSize = QSize(1920, 1080);
}

namespace {

// Copies the media segments of `source` onto a new track of `target` at the same times.
void copyTrack(Composition& target, const CompositionTrack& source, int preferredTrackID)
{
    auto track = target.addTrack(source.kind(), preferredTrackID);
    for (const CompositionSegment& segment : source.segments()) {
        if (segment.isEmpty())
            continue;
        if (auto error = track->insertTimeRange(
                segment.sourceRange, segment.asset, segment.sourceTrackID, segment.targetRange.start()))
            logInternal(QStringLiteral("AngleLayout"), error->localizedDescription());
    }
}

} // namespace

std::shared_ptr<Composition> AngleLayout::composition() const
{
    if (positions.empty())
        return nullptr;
    auto result = std::make_shared<Composition>();
    for (const AnglePosition& position : positions) {
        auto angle = position.angle.lock();
        if (!angle)
            continue;
        auto angleComposition = angle->composition();
        if (!angleComposition)
            continue;
        auto videoTracks = angleComposition->tracks(MediaTrack::Kind::Video);
        if (!videoTracks.empty())
            copyTrack(*result, *videoTracks.front(), position.videoTrackID);
        auto audioTracks = angleComposition->tracks(MediaTrack::Kind::Audio);
        if (position.audio && !audioTracks.empty())
            copyTrack(*result, *audioTracks.front(), position.audioTrackID);
    }
    result->setNaturalSize(renderSize());
    return result;
}
