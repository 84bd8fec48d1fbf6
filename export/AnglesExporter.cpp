/*
 * Cuts the stretches of the project's videos that overlap a playlist item into files of their own
 * and gathers them in a new set of angles. exportHighlightParts builds an exporter per overlapping
 * video and lists it without starting it; startAll then runs what is listed. Reports arrive in
 * partReported, which adds a finished file to its new angle and counts the part. The list and both
 * counts are shared under m_lock, and completions are called with it released.
 */
#include "export/AnglesExporter.h"

#include "platform/Dispatch.h"

#include "export/VideoCompilation.h"
#include "media/ExportSession.h"
#include "media/TimeRange.h"
#include "platform/DocumentError.h"
#include "playlist/PlaylistHighlight.h"
#include "services/Functions.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QDir>

#include <algorithm>

namespace {

constexpr int partTimescale = 600000;

} // namespace

// What one part's reports need: the file, where it lands on the item's time line, and the angles it goes into.
struct AnglesExporter::Part {
    QString path;
    double offset = 0;
    double length = 0; // of the cut asked for
    // Weak because the exporter's progress handler holds this part: a strong pointer back would
    // close a cycle and keep both alive.
    std::weak_ptr<VideoExporter> exporter;
    std::shared_ptr<Angle> angle;
    std::shared_ptr<Angles> angles;
    Completion completion;
    // Set by the first final report; later ones are dropped, so a part is counted once and its
    // video added once.
    bool ended = false;
};

std::shared_ptr<AnglesExporter> AnglesExporter::create(std::shared_ptr<Angles> originalAngles)
{
    // The constructor is private, so make_shared cannot reach it. Shared ownership is required, as
    // the progress handlers find this object through weak_from_this.
    auto exporter = std::shared_ptr<AnglesExporter>(new AnglesExporter);
    exporter->m_originalAngles = std::move(originalAngles);
    return exporter;
}

QString AnglesExporter::partFileName(const QString& prefix, const QUuid& angle, int index)
{
    return prefix + QStringLiteral("-") + angle.toString(QUuid::WithoutBraces) + QStringLiteral("-")
        + QString::number(index) + QStringLiteral(".mov");
}

int AnglesExporter::exportHighlightParts(
    const std::shared_ptr<PlaylistHighlight>& item, const QString& folder, Completion completion)
{
    if (!m_originalAngles || !item) {
        if (completion)
            completion(nullptr, nullptr, 0);
        return 0;
    }
    auto angles = Angles::create(false);
    const QString prefix = QStringLiteral("part-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const double itemStart = item->start();
    const double itemEnd = item->end();
    int prepared = 0;
    for (const auto& source : m_originalAngles->items) {
        // Made before any overlap is checked, so an angle without footage for the item still has
        // its counterpart in the new set.
        auto angle = Angle::create(folder, source->title, QUuid::createUuid(), {}, 0);
        angles->append(angle, true);
        const auto& videos = source->videos();
        for (int index = 0; index < int(videos.size()); ++index) {
            const auto& video = videos[index];
            // Both ends count: a video that ends where the item starts gives a part of no length.
            if (itemEnd < video->start || video->end() < itemStart)
                continue;
            const QString path
                = Functions::uniqueFileURL(folder, partFileName(prefix, source->uuid, index), 99);
            // An angle holding just this video, so the cut below is taken from its footage alone.
            auto alone = Angle::create(source->url, source->title, source->uuid, { video }, source->rotateAngle);
            auto compilation = VideoCompilation::initForAngle(alone);
            if (!compilation || !compilation->composition)
                continue;
            // For an item from 20 to 30, a video from 25 to 60 gives from 25, offset 5 and length
            // 5; a video from 10 to 50 gives from 20, offset 0 and length 10.
            const double from = std::max(video->start, itemStart);
            const double offset = video->start <= itemStart ? 0 : video->start - itemStart;
            const double to = std::min(itemEnd, video->end());
            const MediaTime start = MediaTime::fromSeconds(from, partTimescale);
            auto cut = compilation->compositionForRanges(
                { TimeRange(start, MediaTime::fromSeconds(to, partTimescale) - start) });
            if (!cut)
                continue;
            auto exporter = VideoExporter::initWithComposition(cut);
            exporter->serialGroupType = SerialGroupType::standalone;
            auto part = std::make_shared<Part>();
            part->path = path;
            part->offset = offset;
            part->length = to - from;
            part->exporter = exporter;
            part->angle = angle;
            part->angles = angles;
            part->completion = completion;
            exporter->progressHandler
                = [weak = weak_from_this(), part](const VideoExporter::ErrorPointer& error, float progress) {
                      if (auto self = weak.lock())
                          self->partReported(part, error, progress);
                  };
            std::lock_guard lock(m_lock);
            m_exporters.emplace_back(exporter, path);
            m_exportersTotal += 1;
            ++prepared;
        }
    }
    if (completion)
        completion(angles, nullptr, 0);
    return prepared;
}

void AnglesExporter::partReported(
    const std::shared_ptr<Part>& part, const VideoExporter::ErrorPointer& error, float progress)
{
    if (part->ended)
        return;
    // At least 1, so the division is defined. With 4 parts, 1 of them done and this one at 0.5,
    // the overall progress is 1.5 / 4 = 0.375.
    const float total = std::max(exportersTotal(), 1.0f);
    const float overall = std::clamp((progress + exportersDone()) / total, 0.0f, 1.0f);
    // A report with an error is the part's last one, whatever its progress: a failed or cancelled part counts as
    // done too, so the whole export still comes to its end.
    if (progress != 1.0f && !error) {
        if (part->completion)
            part->completion(nullptr, nullptr, overall);
        return;
    }
    part->ended = true;
    VideoExporter::ErrorPointer reported = error;
    if (!error) {
        // A copy starts at the key frame before the item's start and may run a few pictures past its end: the
        // part's video is trimmed to the cut asked for, so that the item starts and ends where it was tagged and
        // its drawings and events keep their moments.
        const auto exporter = part->exporter.lock();
        const auto& session = exporter ? exporter->exportSession() : nullptr;
        const double leadIn = session ? session->keyFrameLeadIn() : 0;
        if (auto video = AngleVideo::open(part->path, part->offset, leadIn, 0, true)) {
            // A file of 12.5 seconds with a trimStart of 2 and a length of 10 loses 0.5 at its
            // end; a file shorter than asked for loses nothing there.
            video->trimEnd = std::max(0.0, video->originalDuration - video->trimStart - part->length);
            video->startVideoCheck();
            video->detectFieldColorsIfNeeded();
            part->angle->addVideo(video);
            part->angles->dropCompositions();
            part->angles->generateLayouts(false);
        } else {
            // The export itself succeeded, but its file does not open as a video: the part is
            // reported as failed and still counts as done.
            reported = std::make_shared<const Error>(DocumentFailure(DocumentError::CanNotCreateFile));
        }
    }
    {
        std::lock_guard lock(m_lock);
        m_exportersDone += 1;
        const auto exporter = part->exporter.lock();
        std::erase_if(m_exporters, [&](const auto& each) { return each.first == exporter; });
        // Once the originals are released, exportHighlightParts returns 0 for any further item, so
        // all items have to be prepared before the last listed part ends.
        if (m_exportersDone >= m_exportersTotal)
            m_originalAngles.reset();
    }
    // Read after the block above has ended: exportersDone takes m_lock itself, and a std::mutex
    // must not be locked twice by one thread.
    const float done = std::clamp(exportersDone() / total, 0.0f, 1.0f);
    if (part->completion)
        part->completion(part->angles, reported, done);
}

void AnglesExporter::startAll()
{
    std::vector<std::pair<std::shared_ptr<VideoExporter>, QString>> parts;
    {
        std::lock_guard lock(m_lock);
        // The loop works on a copy with the lock released, because a final report takes the lock
        // and erases from m_exporters, which would upset a loop over the list itself.
        parts = m_exporters;
    }
    for (const auto& [exporter, path] : parts) {
        if (!path.isEmpty())
            exporter->exportTo(path, false, QString::fromLatin1(ExportSession::presetPassthrough));
    }
}

void AnglesExporter::cancelAll(std::function<void()> stopped)
{
    std::vector<std::pair<std::shared_ptr<VideoExporter>, QString>> parts;
    {
        std::lock_guard lock(m_lock);
        parts = m_exporters;
    }
    for (auto each = parts.rbegin(); each != parts.rend(); ++each)
        each->first->cancel();
    if (!stopped)
        return;
    if (parts.empty()) {
        runOnMain(std::move(stopped));
        return;
    }
    // The last part to stop tells.
    auto left = std::make_shared<std::size_t>(parts.size());
    // All the callbacks share one count and one function. The count is a plain integer, so they
    // must not run at the same time.
    auto done = std::make_shared<std::function<void()>>(std::move(stopped));
    for (const auto& [exporter, path] : parts) {
        exporter->whenStopped([left, done] {
            if (--*left == 0)
                (*done)();
        });
    }
}

float AnglesExporter::exportersTotal() const
{
    std::lock_guard lock(m_lock);
    return m_exportersTotal;
}

float AnglesExporter::exportersDone() const
{
    std::lock_guard lock(m_lock);
    return m_exportersDone;
}
