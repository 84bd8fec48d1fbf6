#pragma once

#include "drawing/ColorCubeFilter.h"
#include "video/AngleVideo.h"

#include <QColor>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Angles;
class AngleVideo;
class AngleVideoFieldColorCube;
class Composition;

// One camera position of a project: a titled, identified sequence of video files on the project time axis,
// kept ordered by start. Videos hold their angle weakly, the angle holds its model (`angles`) weakly. Videos
// that were missing when the angle was read are kept as their stored entries and written back unchanged.
// Main thread.
class Angle : public std::enable_shared_from_this<Angle> {
public:
    // Asked when stored videos are missing; true goes on without them.
    using MissingVideosQuestion = std::function<bool(const QString& message)>;

    // Builds an angle's composition on the project time axis (the video export's compilation of its videos).
    using CompositionBuilder = std::function<std::shared_ptr<Composition>(const std::shared_ptr<Angle>& angle)>;

    static std::shared_ptr<Angle> create(QString url, QString title, QUuid uuid,
        std::vector<std::shared_ptr<AngleVideo>> videos = {}, double rotateAngle = 0);
    // The stand-in angle of a project without video: one placeholder video of length 0, `url` the test picture
    // among the resources. Nothing when that picture is missing.
    static std::shared_ptr<Angle> fake(const QString& title);
    // Reads a stored angle entry; file names resolve in `folder`, which also becomes `url`. Nothing when the
    // entry is empty, its "uuid" is not a UUID, its "title" is not text, or when videos are missing, the flag
    // is false and the question (the modal yes/no alert when none is given) is answered no.
    // `checks` is handed to every video (and skips the field-colour cubes as well).
    static std::shared_ptr<Angle> fromDictionary(const QString& folder, const QVariantMap& entry,
        bool ignoreMissingVideos, const MissingVideosQuestion& question = {},
        AngleVideo::Checks checks = AngleVideo::Checks::run);
    QVariantMap dictionary() const;

    std::weak_ptr<Angles> angles;
    QUuid uuid;
    QString title;
    // The folder of the angle's files.
    QString url;
    // In radians; the compositor turns the picture.
    double rotateAngle = 0;
    bool hasMissingVideos = false;
    QVariantList missingVideos;
    bool isVisible = true;

    const std::vector<std::shared_ptr<AngleVideo>>& videos() const { return m_videos; }

    // Places `video` (moved to the end of the last video when it overlaps one; to 0 in an empty angle),
    // re-sorts by start, rebuilds the keying cubes when the video has field colours and drops the cached
    // composition.
    void addVideo(const std::shared_ptr<AngleVideo>& video);
    // Opens `fileName` in `url` after the last video, without trims; false when it cannot be opened.
    bool appendVideoFile(const QString& fileName);
    // Removes the first occurrence; the model's compositions are dropped and its layouts regenerated.
    void removeVideo(const std::shared_ptr<AngleVideo>& video);
    // Drops every video (their back links too) without regenerating anything.
    void removeAllVideos();
    // Re-sorts after starts were changed directly.
    void sortVideos();

    // The end of the last video; 0 without videos.
    double duration() const;
    // The first video whose span (both ends included) holds `time`.
    std::shared_ptr<AngleVideo> video(double time) const;

    // The videos on the project time axis, built by the installed builder on first use and kept until the
    // videos change; nothing without a builder or when it builds nothing (tried again at the next call). Any
    // thread: the main thread and the compositor's rendering thread share the cache. The build runs outside
    // the lock; when two threads build at once the first result is kept, and a build that a drop overtook is
    // handed to its caller but not kept.
    std::shared_ptr<Composition> composition();
    void dropComposition();
    bool hasCachedComposition() const;
    // Installed once at start-up by the layer that compiles angles.
    static void setCompositionBuilder(CompositionBuilder builder);

    // Rebuilds the keying cubes from the videos' field colours on the field-colour queue: the colours are taken
    // here (main thread), the cubes made there, one per interval between two sample times on the project axis.
    void detectFieldColorsAsync();
    // The cubes as last built, ordered by time; any thread.
    std::vector<std::shared_ptr<const AngleVideoFieldColorCube>> colorCubes() const;
    // The filter and the field colour of the cube for a project time; nothing without cubes.
    std::optional<ColorCubeFilter> colorCube(double time) const;
    std::optional<ColorCubeFilter> colorCubeAtMidpoint(double from, double to) const;
    std::optional<QColor> averageFieldColor(double time) const;

    QString debugDescription() const;

private:
    Angle() = default;

    std::vector<std::shared_ptr<AngleVideo>> m_videos;
    mutable std::mutex m_compositionMutex;
    std::shared_ptr<Composition> m_composition;
    // Counts drops, so that a build begun before a drop is not cached after it.
    std::uint64_t m_compositionGeneration = 0;
    // Written on the field-colour queue, read from anywhere.
    mutable std::mutex m_cubesMutex;
    std::vector<std::shared_ptr<const AngleVideoFieldColorCube>> m_colorCubes;
};
