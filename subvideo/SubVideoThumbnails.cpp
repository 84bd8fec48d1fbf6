/*
 * Renders one small picture per request on a background queue and hands each to the main thread,
 * where it is stored and announced. Each run has its own shared `Run` object, which the queued job
 * and its main-thread callbacks hold on to. Its flag stops the job, and comparing it with `m_run`
 * keeps results of a replaced run out of the map.
 */
#include "subvideo/SubVideoThumbnails.h"

#include "media/CompositionVideoRenderer.h"
#include "media/PlayerItem.h"
#include "media/VideoComposition.h"
#include "platform/Dispatch.h"
#include "platform/SerialQueue.h"
#include "playlist/PlaylistHighlight.h"
#include "subvideo/SubVideoHighlight.h"
#include "video/AssetChecks.h"
#include "video/AssetImages.h"

#include <atomic>
#include <cmath>

// The flag is atomic because the main thread sets it while the rendering job reads it.
struct SubVideoThumbnails::Run {
    std::atomic<bool> cancelled { false };
};

SubVideoThumbnails::~SubVideoThumbnails()
{
    cancel();
}

std::int64_t SubVideoThumbnails::key(double seconds)
{
    // Rounding to whole ticks gives an exact map key despite small floating-point differences: 1.5
    // s becomes 900000.
    return std::llround(seconds * 600000);
}

std::vector<SubVideoThumbnails::Request> SubVideoThumbnails::requestsFor(
    const std::vector<std::shared_ptr<SubVideoHighlight>>& entries)
{
    std::vector<Request> requests;
    for (const auto& entry : entries) {
        if (!entry || !entry->highlight())
            continue;
        // A highlight that is no `PlaylistHighlight` passes this test and gets a picture.
        if (const auto* item = dynamic_cast<const PlaylistHighlight*>(entry->highlight().get());
            item && item->type != PlaylistHighlightItemType::Highlight)
            continue;
        // An entry starting at 10 that lasts 4 s is pictured at 12.
        requests.push_back({ entry->start(), entry->start() + entry->duration() / 2 });
    }
    return requests;
}

void SubVideoThumbnails::start(const PlayerItem& item, std::vector<Request> requests, Delivered delivered)
{
    // This also clears the stored pictures, so an empty request list leaves the object idle and
    // empty.
    cancel();
    if (requests.empty())
        return;
    auto run = std::make_shared<Run>();
    m_run = run;
    std::vector<CompositionVideoRenderer::Source> tracks;
    for (const auto& track : item.videoTracks())
        tracks.push_back({ track.trackID, track.segments });
    // The pictures only: the overlays of the player's composition belong to the main thread.
    std::shared_ptr<VideoComposition> composition;
    if (item.videoComposition()) {
        // Copied, so that dropping the animation tool leaves the player's own composition as it
        // is.
        composition = std::make_shared<VideoComposition>(*item.videoComposition());
        composition->animationTool = {};
    }
    auto finished = [this, run] {
        runOnMain([this, run] {
            // `this` lives while its run is not cancelled: the destructor cancels.
            if (!run->cancelled && m_run == run)
                m_run.reset();
        });
    };
    auto keep = [this, run, delivered](double start, QImage image) {
        runOnMain([this, run, delivered, start, image = std::move(image)] {
            // The flag is tested first: after destruction it is set, and `m_run` is then not read
            // through a dangling `this`.
            if (run->cancelled || m_run != run)
                return;
            // Stored before the callback, which can therefore already fetch it with `image`.
            m_images[key(start)] = image;
            if (delivered)
                delivered(start, image);
        });
    };
    AssetChecks::checkQueue().async([run, tracks = std::move(tracks), composition = std::move(composition),
                                        requests = std::move(requests), keep = std::move(keep),
                                        finished = std::move(finished)] {
        std::unique_ptr<CompositionVideoRenderer> renderer;
        // Without a composition or tracks there is no renderer, and every request gets the
        // placeholder.
        if (composition && !tracks.empty())
            renderer = std::make_unique<CompositionVideoRenderer>(composition, tracks, maximumSize.width());
        for (const Request& request : requests) {
            // `finished` is not needed here, as `cancel` has already reset `m_run`.
            if (run->cancelled)
                return;
            QImage picture;
            if (renderer) {
                auto rendered = renderer->render(MediaTime::fromSeconds(request.time, 600000));
                if (rendered && !rendered->isNull())
                    picture = rendered->size().boundedTo(maximumSize) == rendered->size()
                        ? *rendered
                        : rendered->scaled(maximumSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
            if (picture.isNull())
                picture = AssetImages::emptyMOV().scaled(maximumSize, Qt::KeepAspectRatio);
            keep(request.start, std::move(picture));
        }
        finished();
    });
}

void SubVideoThumbnails::cancel()
{
    // A picture being rendered at this moment is still completed, but `keep` discards it.
    if (m_run)
        m_run->cancelled = true;
    m_run.reset();
    m_images.clear();
}

std::optional<QImage> SubVideoThumbnails::image(double start) const
{
    const auto found = m_images.find(key(start));
    if (found == m_images.end())
        return std::nullopt;
    return found->second;
}
