/*
 * Runs field-colour detection again for a list of videos and reports the names of those that
 * failed in a single call at the end. run starts one detection per video; each result comes back
 * on the field-colour queue, hops to the main thread, is stored in its video and is counted in a
 * shared RescanCounts.
 */
#include "video/FieldColorRescan.h"

#include "platform/Dispatch.h"
#include "video/AngleVideo.h"
#include "video/AngleVideoFieldColor.h"
#include "video/FieldColorDetection.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// One rescan's counts, touched on the main thread only.
struct RescanCounts {
    size_t total = 0;
    size_t done = 0;
    // By scan position, so the message lists them in scan order whatever order the reports come in.
    std::vector<QString> failures;
    FieldColorRescan::Finished finished;

    void report(size_t index, const QString& failure)
    {
        if (!failure.isEmpty())
            failures[index] = failure;
        // Only the last report goes on: with three videos the first two return here. Every video
        // must therefore report exactly once, whether it succeeded or not.
        if (++done < total || !finished)
            return;
        QStringList names;
        for (const QString& name : failures)
            if (!name.isEmpty())
                names << name;
        finished(names);
    }
};

} // namespace

void FieldColorRescan::run(const std::vector<std::shared_ptr<AngleVideo>>& videos, Finished finished)
{
    // Shared by all the callbacks, so the counts outlive this function and go away with the last
    // callback.
    auto counts = std::make_shared<RescanCounts>();
    counts->total = videos.size();
    counts->failures.resize(videos.size());
    counts->finished = std::move(finished);
    for (size_t index = 0; index < videos.size(); ++index) {
        const std::shared_ptr<AngleVideo>& video = videos[index];
        // Taken now, because the video may be gone when its result arrives and its name is still
        // needed for the list.
        const QString name = QFileInfo(video->url).fileName();
        std::weak_ptr<AngleVideo> weakVideo = video;
        FieldColorDetection::detectFieldColors(
            video->asset, [counts, index, name, weakVideo](std::shared_ptr<AngleVideoFieldColor> record) {
                if (!QCoreApplication::instance())
                    return;
                // Moves to the main thread because the counts have no lock of their own.
                runOnMain([counts, index, name, weakVideo, record = std::move(record)]() mutable {
                    auto video = weakVideo.lock();
                    // A video removed during the scan counts as a failure, just like one without a
                    // detected colour.
                    const bool detected = video && record;
                    if (detected)
                        video->storeDetectedFieldColor(std::move(record));
                    counts->report(index, detected ? QString() : name);
                });
            });
    }
}
