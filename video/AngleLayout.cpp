/*
 * Measures one grid cell from the videos of the placed angles and turns the grid into something
 * playable. The cell size feeds the render size, which both the assembled composition and its
 * drawing instruction take over; the color lookup works on layout fractions alone. Angles are held
 * weakly and locked anew by each method that reads them, so one that is gone is skipped or
 * answered with a fallback. Changed positions affect the cell only once it is measured again.
 */
#include "video/AngleLayout.h"

#include "media/Composition.h"
#include "media/FrameStepping.h"
#include "media/MediaAsset.h"
#include "media/VideoComposition.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "video/Angle.h"
#include "video/AngleLayoutCompositionInstruction.h"
#include "video/AngleLayoutVideoCompositor.h"
#include "video/AngleVideo.h"

#include <QRectF>

AngleLayout::AngleLayout(QString title, std::vector<AnglePosition> positions, std::optional<QUuid> uuid)
    : uuid(uuid ? *uuid : QUuid::createUuid())
    , title(std::move(title))
    , positions(std::move(positions))
{
    // Measures from the member; the parameter `positions`, which hides it here, has already been
    // moved from.
    updateVideoSize();
}

namespace {
std::shared_ptr<AngleLayout> makeStillLayout()
{
    auto layout = std::make_shared<AngleLayout>();
    layout->title = localized("Image", "an image");
    // Set directly, because measuring a layout without positions would end in the 1920 x 1080
    // fallback.
    layout->videoSize = QSize(1280, 720);
    return layout;
}
} // namespace

const std::shared_ptr<AngleLayout>& AngleLayout::imageLayout()
{
    static const std::shared_ptr<AngleLayout> layout = makeStillLayout();
    return layout;
}

const std::shared_ptr<AngleLayout>& AngleLayout::titleSlideLayout()
{
    static const std::shared_ptr<AngleLayout> layout = makeStillLayout();
    return layout;
}

// Truncates to whole pixels: cells of 1280 x 720 in a 2 x 1.5 grid give 2560 x 1080, while 1279 x
// 1.5 = 1918.5 becomes 1918. A side can come out as 0, which videoComposition() handles.
QSize AngleLayout::renderSize() const
{
    return QSize(int(videoSize.width() * width), int(videoSize.height() * height));
}

// Takes the smallest video within each angle, then the largest of these among the angles. With one
// angle holding 1080 and 720 high videos and another holding a 480 high one, the cell gets the 720
// high size. Starts afresh on each call, so a size set by hand is lost.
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
            // Only heights are compared and the width comes along; on equal heights the earlier
            // video stays. A video without a picture counts as 0 x 0, and its angle then leaves
            // the cell size to the others.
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

// The whole of `source` at 0 on a new track of `target`; a refused insert is logged and leaves the track empty.
void copyTrack(Composition& target, const CompositionTrack& source, int preferredTrackID)
{
    auto track = target.addTrack(source.kind(), preferredTrackID);
    // The track is added before this test, so an empty source still yields a track with the
    // preferred ID requested.
    if (source.duration() <= MediaTime::zero())
        return;
    if (auto error = track->insertTimeRange(source, TimeRange(MediaTime::zero(), source.duration()), MediaTime::zero()))
        logInternal(QStringLiteral("AngleLayout"), error->localizedDescription());
}

} // namespace

std::shared_ptr<Composition> AngleLayout::composition() const
{
    // No positions give null, whereas positions whose angles are all gone give a composition
    // without tracks; videoComposition() answers null to both.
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
        // Only the first track of a kind is taken. The ID passed here is the one the instruction
        // later looks up through sourceTrackID().
        if (!videoTracks.empty())
            copyTrack(*result, *videoTracks.front(), position.videoTrackID);
        auto audioTracks = angleComposition->tracks(MediaTrack::Kind::Audio);
        if (position.audio && !audioTracks.empty())
            copyTrack(*result, *audioTracks.front(), position.audioTrackID);
    }
    result->setNaturalSize(renderSize());
    return result;
}

namespace {

// The nominal rate of the first media of a track; 0 when it has none.
double firstNominalFrameRate(const CompositionTrack& track)
{
    for (const auto& segment : track.segments()) {
        if (!segment.asset)
            continue;
        // The segment's own source track decides, then the asset's preferred video track; an asset
        // with neither leaves the search to the next segment.
        if (const MediaTrack* source = segment.asset->track(segment.sourceTrackID))
            return source->nominalFrameRate;
        if (const MediaTrack* video = segment.asset->preferredTrack(MediaTrack::Kind::Video))
            return video->nominalFrameRate;
    }
    return 0;
}

} // namespace

std::shared_ptr<VideoComposition> AngleLayout::videoComposition(std::shared_ptr<Composition> composition) const
{
    if (!composition)
        composition = this->composition();
    if (!composition)
        return nullptr;
    const auto videoTracks = composition->tracks(MediaTrack::Kind::Video);
    if (videoTracks.empty())
        return nullptr;
    // The renderer keeps the layout it was given, whatever happens to this object afterwards.
    std::shared_ptr<const AngleLayout> self = weak_from_this().lock();
    // The weak pointer is empty when no shared_ptr owns this object, for instance one on the
    // stack; the instruction then holds a copy.
    if (!self)
        self = std::make_shared<AngleLayout>(*this);

    QSize size = renderSize();
    auto instruction
        = std::make_shared<AngleLayoutCompositionInstruction>(TimeRange(MediaTime::zero(), composition->duration()),
            self, true, StillFrameList {}, 0, QSizeF(size), QSizeF(size), QSizeF(width, height));

    auto result = std::make_shared<VideoComposition>();
    result->makeCompositor = [] { return AngleLayoutVideoCompositor::create(); };
    if (size.width() == 0 || size.height() == 0) {
        const QString message = localized("The video has an incorrect render size of %@px by %@px. The playback of "
                                          "the video might not work as expected. Please check the video file and try "
                                          "again.",
            "issue loading file, render size incorrect. args = width, height of video",
            QString::number(double(size.width())), QString::number(double(size.height())));
        // Shown later on the main thread: a builder on another thread must never wait for the analyst.
        runOnMain([message] {
            Functions::showAlertWithButtons(
                message, { localized("Ok", "default ok button") }, AlertStyle::critical, nullptr);
        });
        size = QSize(1920, 1080);
    }
    result->renderSize = size;
    result->frameDuration = frameDurationForFrameRate(firstNominalFrameRate(*videoTracks.front()));
    result->instructions = { instruction };
    return result;
}

std::optional<QColor> AngleLayout::averageFieldColor(double start, double end, const QPointF& point) const
{
    const double middle = start + (end - start) * 0.5;
    const QColor gray = QColor::fromRgbF(0.5, 0.5, 0.5);
    const AnglePosition* under = nullptr;
    if (positions.size() == 1) {
        under = &positions.front();
    } else {
        for (const AnglePosition& position : positions) {
            // In a 2 x 2 grid a position at (0.5, 0) with scale 1 covers x from 0.5 to 1 and y
            // from 0 to 0.5.
            const QRectF area(position.x, position.y, position.scale / width, position.scale / height);
            // Edges included, as a point on the border between two cells belongs to the first.
            if (point.x() >= area.left() && point.x() <= area.right() && point.y() >= area.top()
                && point.y() <= area.bottom()) {
                under = &position;
                break;
            }
        }
    }
    if (!under)
        return gray;
    auto angle = under->angle.lock();
    // A sole position whose angle is gone gives gray; in a larger layout the answer is empty.
    if (!angle)
        return positions.size() == 1 ? std::optional<QColor>(gray) : std::nullopt;
    return angle->averageFieldColor(middle);
}
