/*
 * Holds the videos of one angle on a common time axis, restores and saves them as a dictionary and
 * answers what lies at a given time. Two results are derived from the videos. The composition is
 * made on demand by an installed builder and cached until it is dropped; the colour cubes are
 * computed on a queue from the videos' field colours and replaced as a whole when ready. Each of
 * the two has its own mutex. Lookups by time rely on the list being sorted by start, so adding
 * videos ends in a sort.
 */
#include "video/Angle.h"

#include "platform/Localized.h"
#include "services/Bundle.h"
#include "services/Functions.h"
#include "platform/SerialQueue.h"
#include "video/AngleVideo.h"
#include "video/AngleVideoFieldColor.h"
#include "video/AngleVideoFieldColorCube.h"
#include "video/Angles.h"
#include "video/FieldColorDetection.h"

#include <QDir>

#include <algorithm>
#include <map>

namespace {

// Guards the one builder that all angles share. It is held while the builder is installed or
// copied, not while it runs.
std::mutex builderMutex;

// Made on first use, so that an install from another file's static initialiser is never undone.
Angle::CompositionBuilder& installedBuilder()
{
    static Angle::CompositionBuilder builder;
    return builder;
}

} // namespace

void Angle::setCompositionBuilder(CompositionBuilder builder)
{
    const std::lock_guard lock(builderMutex);
    installedBuilder() = std::move(builder);
}

std::shared_ptr<Angle> Angle::fake(const QString& title)
{
    const auto test = Bundle::pathForResource(QStringLiteral("test"), QStringLiteral("mov"));
    if (!test)
        return nullptr;
    auto video = AngleVideo::placeholder(0, 0, 0, 0);
    if (!video)
        return nullptr;
    std::shared_ptr<Angle> angle(new Angle);
    angle->uuid = QUuid::createUuid();
    angle->title = title;
    angle->url = *test;
    // The stand-in video does not point back: nothing edits it through the angle.
    angle->m_videos.push_back(std::move(video));
    return angle;
}

std::shared_ptr<Angle> Angle::create(
    QString url, QString title, QUuid uuid, std::vector<std::shared_ptr<AngleVideo>> videos, double rotateAngle)
{
    std::shared_ptr<Angle> angle(new Angle);
    angle->url = std::move(url);
    angle->title = std::move(title);
    angle->uuid = uuid;
    angle->rotateAngle = rotateAngle;
    angle->m_videos = std::move(videos);
    // The pointer back is weak, so angle and video do not keep each other alive.
    for (const auto& video : angle->m_videos)
        video->angle = angle;
    angle->sortVideos();
    return angle;
}

// Restores an angle, or returns null for an empty entry, a uuid or title that is not a string, an
// unreadable uuid, or a declined question. Entries whose video cannot be restored are kept in
// missingVideos as they came, and dictionary() writes them out again, so saving does not lose
// them.
std::shared_ptr<Angle> Angle::fromDictionary(const QString& folder, const QVariantMap& entry, bool ignoreMissingVideos,
    const MissingVideosQuestion& question, AngleVideo::Checks checks)
{
    if (entry.isEmpty())
        return nullptr;
    const QVariant uuidValue = entry.value(QStringLiteral("uuid"));
    const QVariant titleValue = entry.value(QStringLiteral("title"));
    if (uuidValue.typeId() != QMetaType::QString || titleValue.typeId() != QMetaType::QString)
        return nullptr;
    const QUuid uuid = QUuid::fromString(uuidValue.toString());
    if (uuid.isNull())
        return nullptr;

    std::vector<std::shared_ptr<AngleVideo>> present;
    QVariantList missing;
    const QVariant videosValue = entry.value(QStringLiteral("videos"));
    if (videosValue.typeId() == QMetaType::QVariantList) {
        for (const QVariant& item : videosValue.toList()) {
            if (item.typeId() != QMetaType::QVariantMap) {
                missing.append(item);
                continue;
            }
            if (auto video = AngleVideo::fromDictionary(item.toMap(), folder, checks))
                present.push_back(video);
            else
                missing.append(item);
        }
    }

    if (!ignoreMissingVideos && !missing.isEmpty()) {
        QStringList names;
        for (const QVariant& item : missing) {
            // An item that is not a map becomes an empty one here and is listed as an unknown
            // file.
            const QVariantMap map = item.toMap();
            const QVariant name = map.value(QStringLiteral("filename"));
            names.append(!map.isEmpty() && name.typeId() == QMetaType::QString
                    ? name.toString()
                    : localized("Unknown file", "File that has no name"));
        }
        const QString message = localized(
            "There are %@ video files missing for this project. Please repair your project and make sure all video "
            "files are available.\n\nThe files missing are named:\n\n%@\n\nDo you want to continue opening the "
            "project?",
            "ignore missings videos in angle. args: missing files count, list of missing files",
            QString::number(missing.size()), names.join(QLatin1Char('\n')));
        const bool goOn = question ? question(message) : Functions::confirm(message);
        if (!goOn)
            return nullptr;
    }

    const QVariant rotation = entry.value(QStringLiteral("rotateAngle"));
    // A rotation of another type, such as the string "90", is not converted and counts as 0.
    const bool rotationIsNumber = rotation.typeId() == QMetaType::Double || rotation.typeId() == QMetaType::LongLong
        || rotation.typeId() == QMetaType::Int || rotation.typeId() == QMetaType::Float;
    auto angle
        = create(folder, titleValue.toString(), uuid, std::move(present), rotationIsNumber ? rotation.toDouble() : 0);
    angle->missingVideos = missing;
    angle->hasMissingVideos = !missing.isEmpty();
    const auto& videos = angle->videos();
    if (checks == AngleVideo::Checks::run
        && std::any_of(videos.begin(), videos.end(), [](const auto& video) { return video->fieldColor != nullptr; }))
        angle->detectFieldColorsAsync();
    return angle;
}

QVariantMap Angle::dictionary() const
{
    QVariantList videos;
    for (const auto& video : m_videos)
        videos.append(video->dictionaryRepresentation());
    videos.append(missingVideos);
    return {
        { QStringLiteral("uuid"), uuid.toString(QUuid::WithoutBraces).toUpper() },
        { QStringLiteral("title"), title },
        { QStringLiteral("videos"), videos },
        { QStringLiteral("rotateAngle"), rotateAngle },
    };
}

// Adds a video at its own start if that place is free, otherwise behind the last one. With videos
// at 0 to 10 and 12 to 20, one at 10 to 12 stays, since touching ends do not overlap, while one at
// 8 to 11 moves to 20. Into an empty angle a video goes at 0, whatever start it came with.
void Angle::addVideo(const std::shared_ptr<AngleVideo>& video)
{
    if (!video)
        return;
    if (m_videos.empty()) {
        video->start = 0;
    } else {
        const double start = video->start;
        const double end = video->end();
        for (const auto& other : m_videos) {
            if (other == video)
                continue;
            if (start >= other->end() || other->start >= end)
                continue;
            video->start = m_videos.back()->end();
            break;
        }
    }
    video->angle = weak_from_this();
    m_videos.push_back(video);
    sortVideos();
    if (video->fieldColor)
        detectFieldColorsAsync();
    dropComposition();
}

bool Angle::appendVideoFile(const QString& fileName)
{
    const double start = m_videos.empty() ? 0 : m_videos.back()->end();
    auto video = AngleVideo::open(QDir(url).filePath(fileName), start, 0, 0, false);
    if (!video)
        return false;
    addVideo(video);
    return true;
}

void Angle::removeVideo(const std::shared_ptr<AngleVideo>& video)
{
    if (!video)
        return;
    // A video that already points to another angle keeps that pointer.
    if (video->angle.lock().get() == this)
        video->angle.reset();
    auto found = std::find(m_videos.begin(), m_videos.end(), video);
    if (found != m_videos.end())
        m_videos.erase(found);
    if (auto owner = angles.lock()) {
        owner->dropCompositions();
        owner->generateLayouts(false);
    }
}

void Angle::removeAllVideos()
{
    // Others may still share a video after the list is cleared, so its pointer back is reset
    // first.
    for (const auto& video : m_videos)
        video->angle.reset();
    m_videos.clear();
    dropComposition();
}

// addVideo, appendVideoFile and duration take the last element's end for the end of the angle, and
// video() takes the first element's start for its beginning. The sort is stable, so videos with
// equal starts keep their order.
void Angle::sortVideos()
{
    std::stable_sort(
        m_videos.begin(), m_videos.end(), [](const auto& a, const auto& b) { return a->start < b->start; });
}

double Angle::duration() const
{
    return m_videos.empty() ? 0 : m_videos.back()->end();
}

// Both ends of a video count: with 0 to 10 and 10 to 20, time 10 gives the first. A time in a gap
// between videos gives null, as does one outside them all.
std::shared_ptr<AngleVideo> Angle::video(double time) const
{
    if (m_videos.empty() || m_videos.front()->start > time || duration() < time)
        return nullptr;
    for (const auto& video : m_videos)
        if (video->start <= time && time <= video->end())
            return video;
    return nullptr;
}

// Returns the cached composition or builds one. No lock is held while the builder runs, so a slow
// build does not block dropComposition, and the builder may call back into the angle without a
// deadlock. The generation noted at the start shows afterwards whether a drop came in between.
std::shared_ptr<Composition> Angle::composition()
{
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock(m_compositionMutex);
        if (m_composition)
            return m_composition;
        generation = m_compositionGeneration;
    }
    CompositionBuilder builder;
    {
        const std::lock_guard lock(builderMutex);
        builder = installedBuilder();
    }
    if (!builder)
        return nullptr;
    auto built = builder(shared_from_this());
    if (!built)
        return nullptr;
    const std::lock_guard lock(m_compositionMutex);
    // Dropped during the build: this caller still gets its result, but caching it would bring back
    // a composition of the earlier state.
    if (m_compositionGeneration != generation)
        return built;
    // Two threads may build at the same time; the first to finish is kept and the other returns
    // that one, so both share it.
    if (!m_composition)
        m_composition = std::move(built);
    return m_composition;
}

void Angle::dropComposition()
{
    const std::lock_guard lock(m_compositionMutex);
    m_composition.reset();
    // Counted up even when nothing is cached, so that a build under way notices the drop.
    ++m_compositionGeneration;
}

bool Angle::hasCachedComposition() const
{
    const std::lock_guard lock(m_compositionMutex);
    return m_composition != nullptr;
}

QString Angle::debugDescription() const
{
    QStringList videos;
    for (const auto& video : m_videos)
        videos.append(video->debugDescription());
    // One call with all four texts fills the markers in a single pass, so a "%3" inside a title is
    // not replaced.
    return QStringLiteral("Angle(\n\tuuid: %1\n\ttitle: %2\n\turl: %3\n\tvideos: [%4]\n)")
        .arg(uuid.toString(QUuid::WithoutBraces).toUpper(), title, url, videos.join(QStringLiteral(", ")));
}

// Turns the videos' field colours into cubes. The samples are gathered here, on the calling
// thread, and the queued work holds the angle weakly, so it does nothing if the angle has gone.
// Samples at 10, 20 and 35 give cubes for 10 to 20 and 20 to 35, each made from the colours at
// both its ends; a lone sample gives a cube that starts and ends at its time.
void Angle::detectFieldColorsAsync()
{
    // The samples of all videos on the project axis; a later video's sample at the same time wins.
    std::map<double, std::vector<QColor>> samples;
    // Sample times count from the start of their video: 3 in a video that starts at 60 is stored
    // under 63.
    for (const auto& video : m_videos)
        if (video->fieldColor)
            for (const auto& [time, colors] : video->fieldColor->items)
                samples[time + video->start] = colors;
    std::weak_ptr<Angle> weakAngle = weak_from_this();
    FieldColorDetection::fieldColorsQueue().async([weakAngle, samples = std::move(samples)] {
        auto angle = weakAngle.lock();
        if (!angle)
            return;
        std::vector<std::shared_ptr<const AngleVideoFieldColorCube>> cubes;
        if (samples.size() == 1) {
            const auto& [time, colors] = *samples.begin();
            if (auto cube = AngleVideoFieldColorCube::make(colors, time, time))
                cubes.push_back(std::move(cube));
        } else {
            for (auto it = samples.begin(); it != samples.end() && std::next(it) != samples.end(); ++it) {
                const auto next = std::next(it);
                std::vector<QColor> colors = it->second;
                colors.insert(colors.end(), next->second.begin(), next->second.end());
                if (auto cube = AngleVideoFieldColorCube::make(colors, it->first, next->first))
                    cubes.push_back(std::move(cube));
            }
        }
        // The list is built outside the lock and swapped in whole, so colorCubes returns the old
        // cubes or the new, not a mixture.
        const std::lock_guard lock(angle->m_cubesMutex);
        angle->m_colorCubes = std::move(cubes);
    });
}

std::vector<std::shared_ptr<const AngleVideoFieldColorCube>> Angle::colorCubes() const
{
    const std::lock_guard lock(m_cubesMutex);
    return m_colorCubes;
}

namespace {

// A lone cube serves any time. With cubes for 10 to 20 and 20 to 35, time 20 gives the first, 40
// the last and 5 the first again, so times outside the samples still get a cube.
std::shared_ptr<const AngleVideoFieldColorCube> cubeAt(
    const std::vector<std::shared_ptr<const AngleVideoFieldColorCube>>& cubes, double time)
{
    if (cubes.empty())
        return nullptr;
    if (cubes.size() == 1)
        return cubes.front();
    for (const auto& cube : cubes)
        if (cube->start <= time && time <= cube->end)
            return cube;
    if (time > cubes.back()->end)
        return cubes.back();
    return cubes.front();
}

} // namespace

std::optional<ColorCubeFilter> Angle::colorCube(double time) const
{
    // colorCubes returns a copy of the list, so the cube stays alive here even if a detection
    // replaces the list meanwhile.
    if (auto cube = cubeAt(colorCubes(), time))
        return cube->filter();
    return std::nullopt;
}

std::optional<ColorCubeFilter> Angle::colorCubeAtMidpoint(double from, double to) const
{
    return colorCube(from + (to - from) * 0.5);
}

std::optional<QColor> Angle::averageFieldColor(double time) const
{
    if (auto cube = cubeAt(colorCubes(), time))
        return cube->averageColor();
    return std::nullopt;
}
