/*
 * Opens a recording, measures it, places it on the project time line and keeps the verdict and
 * colours found for it. A stored entry passes through `fromDictionary` into `open`, which holds
 * the file check back until the stored verdict and colours are in place, as these decide whether a
 * check runs at all. The file check and the colour detection work in the background with a weak
 * pointer and write their results on the main thread. Times are kept in seconds and become
 * `MediaTime` only when asked for.
 */
#include "video/AngleVideo.h"

#include "media/Composition.h"
#include "media/FrameStepping.h"
#include "platform/CanonicalPath.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/PackageWrites.h"
#include "services/Bundle.h"
#include "services/Logging.h"
#include "services/PackageFiles.h"
#include "video/Angle.h"
#include "video/AngleVideoFieldColor.h"
#include "video/AssetChecks.h"
#include "video/FieldColorDetection.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Ticks per second. Common picture lengths are whole numbers of ticks: 1/25 s is 24000, 1/30 s is
// 20000 and 1001/30000 s is 20020.
constexpr int32_t defaultTimescale = 600000;

std::optional<double> number(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

// Stricter than `number`: a stored 3.0 is refused, because codes and flags are written as
// integers.
std::optional<long long> integer(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

void post(const char* name, const AngleVideo* video)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(name), video);
}

} // namespace

std::shared_ptr<AngleVideo> AngleVideo::open(
    const QString& path, double start, double trimStart, double trimEnd, bool waitWithVideoCheck)
{
    const QFileInfo file(path);
    if (!file.exists()) {
        const QString deleted = file.dir().filePath(QStringLiteral("deleted/") + file.fileName());
        // Moved back only within its package: a folder that leads out of it is not the package's to change.
        if (!QFileInfo::exists(deleted) || !resolvesInside(deleted, PackageFiles::packageOfEntry(path)))
            return nullptr;
        // `QFile::rename` does not overwrite, so a file that turned up at `path` in the meantime
        // is kept and the restoring fails instead.
        QFile restored(deleted);
        if (!restored.rename(path)) {
            logInternalParts({ QStringLiteral("AngleVideo"),
                                 QStringLiteral("Issue restoring video from deleted folder"), restored.errorString() },
                QStringLiteral("init(url:start:trimStart:trimEnd:waitWithVideoCheck:)"));
            return nullptr;
        }
    }
    // The constructor is private, which rules out `make_shared`. The shared pointer must exist
    // before `startVideoCheck`, which calls `weak_from_this()`.
    std::shared_ptr<AngleVideo> video(new AngleVideo);
    video->url = path;
    video->start = start;
    video->openAsset();
    if (video->asset) {
        // The picture track's own length comes first, since sound may run longer than the
        // pictures; the file's length serves when there is no usable picture track.
        const MediaTrack* track = video->asset->preferredTrack(MediaTrack::Kind::Video);
        const MediaTime length
            = track && track->timeRange.isValid() ? track->timeRange.duration() : video->asset->duration();
        // A length that is not numeric leaves `originalDuration` at 0, which keeps both the file
        // check and the colour detection from starting.
        if (length.isNumeric()) {
            video->originalDuration = length.seconds();
            video->originalTimescale = length.timescale();
        }
    }
    // Trims longer than the file are both dropped: 6 s and 5 s on a 10 s file give 0 and 0, while
    // 6 s and 4 s stay and leave nothing visible. A file of unknown length keeps its trims, as
    // there is nothing to measure them against.
    const bool trimsTooLong = video->originalDuration > 0 && video->originalDuration < trimStart + trimEnd;
    video->trimStart = trimsTooLong ? 0 : trimStart;
    video->trimEnd = trimsTooLong ? 0 : trimEnd;
    if (!waitWithVideoCheck)
        video->startVideoCheck();
    video->updateFileSize();
    return video;
}

bool AngleVideo::isUsableInPackage(const QString& path)
{
    // An absent file passes, so that `open` still gets the chance to bring it back from the
    // "deleted" folder.
    if (PackageFiles::isAbsent(path))
        return true;
    const QString package = PackageFiles::packageOfEntry(path);
    const QString name = PackageFiles::nameInPackage(path, package);
    if (!resolvesInside(path, package)) {
        logInternal(QStringLiteral("AngleVideo"),
            localized("“%@” is a link out of the package and was not read.", "a file of a package is a link", name));
        return false;
    }
    // Judged without opening it: a FIFO would hold the opening for ever, a device read without end.
    struct stat status {};
    // `stat` follows links, so a link that stays inside the package is judged by what it points
    // to.
    if (::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode)) {
        logInternal(QStringLiteral("AngleVideo"),
            localized(
                "“%@” is not a regular file and was not read.", "a file of a package is a folder or device", name));
        return false;
    }
    return true;
}

// No file is opened here: the length is the caller's, `asset` stays null, and the test picture is
// loaded only by `trimmedAsset`.
std::shared_ptr<AngleVideo> AngleVideo::placeholder(double start, double duration, double trimStart, double trimEnd)
{
    std::shared_ptr<AngleVideo> video(new AngleVideo);
    video->url = Bundle::pathForResource(QStringLiteral("test"), QStringLiteral("mov")).value_or(QStringLiteral("test.mov"));
    video->fakeVideo = true;
    video->start = start;
    video->originalDuration = duration;
    video->trimStart = trimStart;
    video->trimEnd = trimEnd;
    return video;
}

std::shared_ptr<AngleVideo> AngleVideo::fromDictionary(const QVariantMap& entry, const QString& folder, Checks checks)
{
    const QVariant filename = entry.value(QStringLiteral("filename"));
    // `start` has no default, unlike the trims: without it the video has no place on the time
    // line.
    const std::optional<double> start = number(entry.value(QStringLiteral("start")));
    if (filename.typeId() != QMetaType::QString || !start)
        return nullptr;
    const double trimStart = number(entry.value(QStringLiteral("trimStart"))).value_or(0);
    const double trimEnd = number(entry.value(QStringLiteral("trimEnd"))).value_or(0);
    const QVariant fake = entry.value(QStringLiteral("fakeVideo"));
    const std::optional<double> duration = number(entry.value(QStringLiteral("duration")));
    // A placeholder needs the stored duration because it has no file to measure. For a real file
    // the stored duration is ignored and `open` measures it anew.
    if (fake.typeId() == QMetaType::Bool && fake.toBool() && duration)
        return placeholder(*start, *duration, trimStart, trimEnd);

    // A stored name is only ever a name in the folder: "../x" or "/etc/x" must not lead elsewhere.
    const QString name = QFileInfo(filename.toString()).fileName();
    // `fileName()` gives an empty name for "a/" and leaves ".." as it is, so these are refused
    // separately; either would name a folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || !isUsableInPackage(QDir(folder).filePath(name)))
        return nullptr;
    // The check waits (last argument true), because the verdict and colours read below can make it
    // unnecessary.
    auto video = open(QDir(folder).filePath(name), *start, trimStart, trimEnd, true);
    if (!video)
        return nullptr;
    const QVariant needsConversion = entry.value(QStringLiteral("needsConversion"));
    if (needsConversion.typeId() == QMetaType::Bool)
        video->needsConversion = needsConversion.toBool();
    const QVariant issues = entry.value(QStringLiteral("foundIssues"));
    if (issues.typeId() == QMetaType::QVariantList) {
        for (const QVariant& code : issues.toList()) {
            // Codes that match no `AssetError` are skipped, and the remaining ones are kept.
            if (auto value = integer(code))
                if (auto issue = assetErrorFromCode(*value))
                    video->foundIssues.push_back(*issue);
        }
    }
    if (auto checked = integer(entry.value(QStringLiteral("videoSuccessfullyChecked"))))
        video->videoSuccessfullyChecked = int(*checked);
    // Field colours are kept in a file of their own beside the package's videos.
    const QString colors = video->fieldColorPath();
    if (!colors.isEmpty() && !PackageFiles::isAbsent(colors)) {
        video->fieldColor = AngleVideoFieldColor::load(colors);
        // Remembers that a file exists but did not load, so that `storeDetectedFieldColor` does
        // not write over it.
        video->fieldColorFileUnread = !video->fieldColor;
    }
    // Must stay last: both calls look at the fields filled above to decide whether there is work
    // to do.
    if (checks == Checks::run) {
        video->startVideoCheck();
        video->detectFieldColorsIfNeeded();
    }
    return video;
}

// Holds the bare file name, not the path; `fromDictionary` joins it to the folder it is given, so
// a package can be moved.
QVariantMap AngleVideo::dictionaryRepresentation() const
{
    QVariantList issues;
    for (AssetError issue : foundIssues)
        issues.append(qint64(static_cast<int>(issue)));
    QVariantMap entry {
        { QStringLiteral("fakeVideo"), fakeVideo },
        { QStringLiteral("filename"), fileName() },
        { QStringLiteral("start"), start },
        { QStringLiteral("duration"), originalDuration },
        { QStringLiteral("trimStart"), trimStart },
        { QStringLiteral("trimEnd"), trimEnd },
        { QStringLiteral("needsConversion"), needsConversion },
        { QStringLiteral("foundIssues"), issues },
    };
    // Left out while unknown, so that reading the entry back gives an empty value again and not a
    // verdict.
    if (videoSuccessfullyChecked)
        entry.insert(QStringLiteral("videoSuccessfullyChecked"), qint64(*videoSuccessfullyChecked));
    return entry;
}

QString AngleVideo::fileName() const
{
    return QFileInfo(url).fileName();
}

TimeRange AngleVideo::timeRange() const
{
    // The trims are the analyst's (or a camera's offset), not whole ticks of the file: a file counted in
    // pictures would move every picture by up to half of one.
    const int32_t scale = std::max(originalTimescale.value_or(defaultTimescale), defaultTimescale);
    // The part before project zero is skipped as well. With start -2, trimStart 1 and 10 s used,
    // the range begins at file time 3 and lasts 8 s; origin() is -3, so file time 3 falls on
    // project zero.
    if (start < 0)
        return TimeRange(
            MediaTime::fromSeconds(trimStart - start, scale), MediaTime::fromSeconds(usedDuration() + start, scale));
    return TimeRange(MediaTime::fromSeconds(trimStart, scale), MediaTime::fromSeconds(usedDuration(), scale));
}

MediaTime AngleVideo::nominalFrameDuration() const
{
    // Worked out once and kept; `openAsset` clears it, because another file may have another frame
    // rate.
    if (!m_nominalFrameDuration)
        m_nominalFrameDuration = asset ? asset->frameDuration() : MediaTime(1, 25);
    return *m_nominalFrameDuration;
}

std::shared_ptr<Composition> AngleVideo::trimmedAsset() const
{
    auto composition = std::make_shared<Composition>();
    if (!fakeVideo) {
        // `insertTimeRange` returns an error when it fails, so a true result here means failure.
        if (!asset || composition->insertTimeRange(TimeRange(MediaTime::zero(), asset->duration()), asset, MediaTime::zero()))
            return nullptr;
        return composition;
    }
    auto picture = MediaAsset::load(url);
    if (!picture || !(*picture)->hasVideo())
        return nullptr;
    const std::shared_ptr<const MediaAsset> test = *picture;
    const MediaTrack* source = test->preferredTrack(MediaTrack::Kind::Video);
    const TimeRange whole = source->timeRange.isValid() ? source->timeRange : TimeRange(MediaTime::zero(), test->duration());
    auto track = composition->addTrack(MediaTrack::Kind::Video);
    if (track->insertTimeRange(whole, test, source->trackID, MediaTime::zero()))
        return nullptr;
    // Stretches the test picture over the visible length: a 5 s picture for 60 s used plays twelve
    // times slower. A used length of zero or less leaves it at its own length.
    if (usedDuration() > 0)
        (void)track->scaleTimeRange(
            TimeRange(MediaTime::zero(), whole.duration()), MediaTime::fromSeconds(usedDuration(), 60000));
    composition->setNaturalSize(test->naturalSize());
    return composition;
}

// With start 10 and trimStart 2 the origin is 8, so project time 15 shows file time 7: 5 s after
// the start plus the 2 s cut off.
MediaTime AngleVideo::fileTime(const MediaTime& projectTime) const
{
    return projectTime - origin();
}

MediaTime AngleVideo::origin() const
{
    return MediaTime::fromSeconds(start - trimStart, defaultTimescale);
}

std::shared_ptr<AngleVideo> AngleVideo::nextVideoInAngle() const
{
    auto owner = angle.lock();
    if (!owner)
        return nullptr;
    const auto& videos = owner->videos();
    // Written as `i + 1 < size()` because `size() - 1` would wrap round to a huge number for an
    // empty list. The last video has no next one.
    for (size_t i = 0; i + 1 < videos.size(); ++i)
        if (videos[i].get() == this)
            return videos[i + 1];
    return nullptr;
}

std::shared_ptr<AngleVideo> AngleVideo::previousVideoInAngle() const
{
    auto owner = angle.lock();
    if (!owner)
        return nullptr;
    const auto& videos = owner->videos();
    // Starts at 1, since the first video has no previous one.
    for (size_t i = 1; i < videos.size(); ++i)
        if (videos[i].get() == this)
            return videos[i - 1];
    return nullptr;
}

// Leaves exactly one of `asset` and `loadError` set, so nothing of an earlier opening survives a
// failed one.
void AngleVideo::openAsset()
{
    auto loaded = MediaAsset::load(url);
    if (loaded) {
        asset = *loaded;
        loadError.reset();
    } else {
        asset.reset();
        loadError = loaded.error();
    }
    m_nominalFrameDuration.reset();
}

void AngleVideo::reloadAsset()
{
    if (fakeVideo) {
        // `end() - start` is the used length; with trims of zero or more it never exceeds the
        // original, which then stays as it is.
        originalDuration = std::max(originalDuration, end() - start);
        filesize = 0;
        return;
    }
    openAsset();
    if (asset && asset->duration().isNumeric()) {
        originalDuration = asset->duration().seconds();
        // The rewritten file may be shorter than before, so the trims are tested again as in
        // `open`.
        if (originalDuration > 0 && originalDuration < trimStart + trimEnd)
            trimStart = trimEnd = 0;
    } else {
        // Length 0 marks the file as unreadable for the checks; the trims stay for a later reload.
        originalDuration = 0;
    }
    updateFileSize();
}

void AngleVideo::updateFileSize()
{
    if (fakeVideo) {
        filesize = 0;
        return;
    }
    const QFileInfo file(url);
    filesize = file.exists() ? file.size() : 0;
}

void AngleVideo::startVideoCheck()
{
    if (fakeVideo || originalDuration == 0)
        return;
    // The analyst picked the colours: the file has been looked at closely enough.
    if (fieldColor && fieldColor->customColors)
        return;
    // A verdict already known is passed on again through `finishCheck`, without reading the file.
    if (needsConversion) {
        finishCheck(foundIssues);
        return;
    }
    if (videoSuccessfullyChecked && *videoSuccessfullyChecked > 0)
        return;
    // The old verdict goes before the check starts, so a check that ends without an answer leaves
    // the video as unknown.
    videoSuccessfullyChecked.reset();
    needsConversion = false;
    foundIssues.clear();
    // The check may outlast the video, and a weak pointer does not keep a removed video alive.
    std::weak_ptr<AngleVideo> weakVideo = weak_from_this();
    AssetChecks::checkIssues(asset, [weakVideo](std::optional<std::vector<AssetError>> issues) {
        // The verdict is written on the main thread, where the video is read; at exit there is none left.
        if (!QCoreApplication::instance())
            return;
        // Not checked (the file is gone): nothing is stored, so the next opening checks again.
        if (!issues)
            return;
        runOnMain([weakVideo, issues = std::move(*issues)] {
            if (auto video = weakVideo.lock()) {
                video->foundIssues = issues;
                video->finishCheck(issues);
            } else {
                // The video is gone, but the notification still goes out; observers must be ready
                // for a null object.
                post(NotificationName::angleVideoHasFoundIssue, nullptr);
            }
        });
    });
}

// Sets the fields before posting, so observers read the new state.
void AngleVideo::finishCheck(const std::vector<AssetError>& issues)
{
    if (!issues.empty()) {
        needsConversion = true;
        post(NotificationName::angleVideoHasFoundIssue, this);
    } else {
        videoSuccessfullyChecked = 1;
        post(NotificationName::angleVideoFoundNoIssues, this);
    }
}

QString AngleVideo::fieldColorPath() const
{
    if (fakeVideo)
        return {};
    // The file lies in the package's "videos" folder; the colours go beside that folder.
    QDir package = QFileInfo(url).dir();
    package.cdUp();
    // For "videos/cam.1.mp4" this gives "fieldColors/cam.1.fieldColor": only the last extension is
    // dropped.
    return package.filePath(
        QStringLiteral("fieldColors/") + QFileInfo(url).completeBaseName() + QStringLiteral(".fieldColor"));
}

// True does not prove that a file was written: it also stands for no colours and for a package
// that may not be written.
Expected<bool, Error> AngleVideo::writeFieldColor() const
{
    if (!fieldColor)
        return true;
    const QString path = fieldColorPath();
    const QString folder = QFileInfo(path).absolutePath();
    // A package opened read-only, or whose open failed or that was closed, keeps its files as they are: the
    // colours stay in memory.
    if (!path.isEmpty() && !PackageWrites::mayWrite(PackageFiles::packageOfEntry(path)))
        return true;
    // The order matters: the folder is made only for a real path, and the colours are saved only
    // once it exists.
    auto saved = path.isEmpty() ? Expected<bool, Error>(Error(QStringLiteral("A placeholder has no file.")))
        : !PackageFiles::makeFolder(folder, PackageFiles::packageOfEntry(path)) ? Expected<bool, Error>(
              Error(QStringLiteral("The folder %1 could not be made inside the package.").arg(folder)))
                                                                                : fieldColor->save(path);
    if (!saved)
        logInternalParts({ QStringLiteral("AngleVideoFieldColor"), QStringLiteral("Issue saving Field Color"),
                             saved.error().localizedDescription() },
            QStringLiteral("save(url:)"));
    return saved;
}

Expected<bool, Error> AngleVideo::saveFieldColor()
{
    // Comes before the null test, so the angle is told even when the video has no colours.
    if (auto owner = angle.lock())
        owner->detectFieldColorsAsync();
    if (!fieldColor)
        return true;
    fieldColor->customColors = true;
    // The analyst's colours may replace a file that could not be read.
    fieldColorFileUnread = false;
    return writeFieldColor();
}

void AngleVideo::storeDetectedFieldColor(std::shared_ptr<AngleVideoFieldColor> record)
{
    if (!record)
        return;
    // `detectFieldColorsIfNeeded` reads this version at the next opening; both marks are set
    // before the move, which leaves `record` null.
    record->colorDetectionVersion = AngleVideoFieldColor::currentDetectionVersion;
    record->customColors = false;
    fieldColor = std::move(record);
    if (fieldColorFileUnread)
        logInternal(QStringLiteral("AngleVideoFieldColor"),
            QStringLiteral("Detected colours kept in memory: the file %1 could not be read and stays")
                .arg(fieldColorPath()));
    else
        (void)writeFieldColor();
    if (auto owner = angle.lock())
        owner->detectFieldColorsAsync();
}

void AngleVideo::detectFieldColorsIfNeeded()
{
    if (fakeVideo || originalDuration == 0 || !asset)
        return;
    // The analyst's picks are never replaced, whatever version the record says.
    if (fieldColor && (fieldColor->customColors || (!fieldColor->items.empty() && fieldColor->colorDetectionVersion > 0)))
        return;
    std::weak_ptr<AngleVideo> weakVideo = weak_from_this();
    FieldColorDetection::detectFieldColors(asset, [weakVideo](std::shared_ptr<AngleVideoFieldColor> record) {
        if (!record || !QCoreApplication::instance())
            return;
        // `mutable` lets the lambda move the record out; a captured copy would otherwise be const.
        runOnMain([weakVideo, record = std::move(record)]() mutable {
            auto video = weakVideo.lock();
            // Colours the analyst saved while the detection ran win.
            if (!video || (video->fieldColor && video->fieldColor->customColors))
                return;
            video->storeDetectedFieldColor(std::move(record));
        });
    });
}

QString AngleVideo::debugDescription() const
{
    // Each `arg` fills the lowest marker left, so the calls must follow the order of the numbers.
    return QStringLiteral("AngleVideo(\n\tfilename: %1\n\tstart:%2\n\tend:%3\n\tduration:%4\n\toriginalDuration:%5\n"
                          "\ttrimStart:%6\n\ttrimEnd:%7\n)")
        .arg(fileName())
        .arg(start)
        .arg(end())
        .arg(usedDuration())
        .arg(originalDuration)
        .arg(trimStart)
        .arg(trimEnd);
}
