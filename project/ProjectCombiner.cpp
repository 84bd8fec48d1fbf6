/*
 * Combines several project packages into one new package by laying their contents one after
 * another on a single time line. The work runs as a chain of callbacks on a hidden building folder
 * beside the target: each source is loaded, its videos are copied on a worker while its timeline
 * is imported, then its playlists are copied, and the next source starts where this one ended.
 * When the sources are used up, the collected angles are saved and the folder is moved to the
 * target. Steps begin by asking whether the run has been cancelled or has ended, and success,
 * failure and cancellation all leave through end(), which reports once. A shared offset shifts
 * videos, timeline items and playlist highlights alike, so it may change only between sources.
 */
#include "project/ProjectCombiner.h"

#include "media/MediaAsset.h"
#include "platform/Dispatch.h"
#include "platform/DocumentController.h"
#include "platform/Localized.h"
#include "platform/RegularFile.h"
#include "platform/ThreadPoolWork.h"
#include "playlist/Playlist.h"
#include "project/ExternalProjectLoader.h"
#include "project/FileCopy.h"
#include "project/PackagePlacement.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/TrashFiles.h"
#include "timeline/TimelineJsonFile.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTimer>
#include <QUuid>

#include <cmath>

namespace {

// Timeline files of a source are outside input: larger ones are refused.
constexpr std::int64_t combineTimelineMaximumBytes = 64LL * 1024 * 1024;

// QFileInfo::canonicalFilePath() is empty for a path that does not exist, which is usual for a
// target about to be created; the cleaned absolute path then takes its place, so the result can
// still be compared.
QString combineCanonical(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

// Returns a copy of the items moved by `offset`, children included, by recursion. With an offset
// of 90, an item from 12 to 15 becomes 102 to 105, and an event in it at 13 becomes 103. Times
// that are not numbers are left as they are, and keys not named here are carried over unchanged.
QJsonArray combineShiftedItems(const QJsonArray& items, double offset)
{
    QJsonArray shifted;
    for (const QJsonValue& value : items) {
        QJsonObject item = value.toObject();
        for (const char* key : { "start", "end" }) {
            const QJsonValue time = item.value(QLatin1String(key));
            if (time.isDouble() && std::isfinite(time.toDouble()))
                item.insert(QLatin1String(key), time.toDouble() + offset);
        }
        // Event times are shifted along with the item's own start and end, so they are positions
        // on the time line, not distances from the item's start.
        if (item.value(QLatin1String("events")).isArray()) {
            QJsonArray events;
            for (const QJsonValue& each : item.value(QLatin1String("events")).toArray()) {
                QJsonObject event = each.toObject();
                if (event.value(QLatin1String("time")).isDouble())
                    event.insert(QLatin1String("time"), event.value(QLatin1String("time")).toDouble() + offset);
                events.append(event);
            }
            item.insert(QLatin1String("events"), events);
        }
        if (item.value(QLatin1String("children")).isArray())
            item.insert(QLatin1String("children"),
                combineShiftedItems(item.value(QLatin1String("children")).toArray(), offset));
        shifted.append(item);
    }
    return shifted;
}

QString combineNewDocumentError(const QString& detail)
{
    return localized("Error creating the new document.", "combine project") + QLatin1Char(' ') + detail;
}

} // namespace

ProjectCombiner::~ProjectCombiner() = default;

// The combiner keeps itself alive: the call queued here and the callbacks of later steps hold a
// shared pointer to it, so the caller needs the returned pointer only to cancel.
std::shared_ptr<ProjectCombiner> ProjectCombiner::start(
    std::vector<Source> sources, QString target, bool removeOriginals, Observer observer, Completion completion)
{
    std::shared_ptr<ProjectCombiner> combiner(new ProjectCombiner);
    combiner->m_sources = std::move(sources);
    // Made absolute at once, so that a later change of the working directory cannot move the
    // target during the run.
    combiner->m_target = QFileInfo(target).absoluteFilePath();
    combiner->m_removeOriginals = removeOriginals;
    combiner->m_observer = std::move(observer);
    combiner->m_completion = std::move(completion);
    runOnMain([combiner] { combiner->prepare(); });
    return combiner;
}

// Only raises the flag. The copying worker looks at it between two files, and the next step on the
// chain that calls stopIfCancelled() closes the documents, removes the building folder and reports
// the cancellation.
void ProjectCombiner::cancel()
{
    *m_cancelled = true;
}

// Returns the message to show when `target` is one of the sources or lies inside one, and nothing
// when it can be used.
std::optional<QString> ProjectCombiner::refusedTarget(const QStringList& sources, const QString& target)
{
    const QString chosen = combineCanonical(target);
    for (const QString& source : sources) {
        const QString package = combineCanonical(source);
        // The slash keeps neighbours with a common beginning apart: for a source "/a/Match", the
        // target "/a/Match/new" is refused while "/a/Match 2" is accepted.
        if (chosen == package || chosen.startsWith(package + QLatin1Char('/')))
            return localized("You can not save over one of the selected projects to combine. Make sure you choose a "
                             "new location to create the combined project.",
                "combine project save");
    }
    return std::nullopt;
}

// cleanPath drops a trailing slash, without which the file name would be empty. Only the last
// suffix is cut, so "Cup.final.ext" gives "Cup.final".
QString ProjectCombiner::packageName(const QString& path)
{
    return QFileInfo(QDir::cleanPath(path)).completeBaseName();
}

// Only the highlights carry times that are shifted here. A record without them comes back with an
// empty "highlights" array.
QJsonObject ProjectCombiner::shiftedPlaylistRecord(QJsonObject record, double offset)
{
    record.insert(
        QLatin1String("highlights"), combineShiftedItems(record.value(QLatin1String("highlights")).toArray(), offset));
    return record;
}

// Nothing is returned when the folder does not exist, as opposed to an empty list for a package
// without timeline files. The names come sorted and without ".json", the form in which
// importTimeline() expects Source::timeline and to which it adds the suffix again.
std::optional<QStringList> ProjectCombiner::timelineNames(const QString& package)
{
    const QDir folder(package);
    if (!folder.exists())
        return std::nullopt;
    QStringList names;
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files, QDir::Name)) {
        if (entry.suffix() == QLatin1String("json"))
            names.append(entry.completeBaseName());
    }
    return names;
}

void ProjectCombiner::information(const QString& text) const
{
    if (m_observer.information)
        m_observer.information(text);
}

void ProjectCombiner::advance() const
{
    if (m_observer.advance)
        m_observer.advance();
}

void ProjectCombiner::prepare()
{
    // A cancel before this point leaves m_building empty, and end() then has no folder to remove.
    if (stopIfCancelled())
        return;
    const QFileInfo target(m_target);
    // The folder lies in the target's own directory, so the final move stays within one directory.
    // A target "Cup.pkg" is built in ".Cup.pkg.partial-" followed by a random string, which keeps
    // it apart from the remains of another run.
    m_building = QDir(target.absolutePath())
                     .filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".partial-")
                         + Functions::randomString(8));
    auto created = ProjectDocument::create(QString::fromLatin1(ProjectDocument::typeName));
    if (!created) {
        fail(combineNewDocumentError(created.error().localizedDescription()));
        return;
    }
    m_document = *created;
    // Never shown: no autosave behind the task's back, and nothing of the package is cleaned up at its close.
    m_document->setLoadingForExternalUse(true);
    m_document->setShouldCleanupOnClose(false);
    auto self = shared_from_this();
    m_document->saveAs(m_building, [self](const std::optional<Error>& error) {
        if (error) {
            self->fail(combineNewDocumentError(error->localizedDescription()));
            return;
        }
        if (self->stopIfCancelled())
            return;
        const QString videos = QDir(self->m_building).filePath(QString::fromLatin1(ProjectDocument::videosFolderName));
        if (!QFileInfo(videos).isDir() && !QDir().mkdir(videos)) {
            self->fail(localized("Error creating videos folder.",
                           "Error when creating a combine package. The folder can not be created to add the videos"),
                AlertStyle::informational);
            return;
        }
        self->advance();
        self->nextSource();
    });
}

// One round per source: sourceDone() raises m_index and comes back here until the sources are used
// up.
void ProjectCombiner::nextSource()
{
    if (stopIfCancelled())
        return;
    if (m_index >= m_sources.size()) {
        finish();
        return;
    }
    const QString path = m_sources[m_index].path;
    information(localized("Adding videos from package %@", "combine project save", packageName(path)));
    auto self = shared_from_this();
    ExternalProjectLoader::loadDocument(
        path, [self, path](MultiProjectLoader::Outcome outcome, std::shared_ptr<ProjectDocument> source) {
            if (outcome != MultiProjectLoader::Outcome::loaded || !source) {
                // A document may arrive together with an outcome other than loaded; it has to be
                // closed here because m_source does not hold it yet.
                if (source)
                    source->close();
                self->fail(combineNewDocumentError(
                    localized("The project %@ could not be read.", "combine project", packageName(path))));
                return;
            }
            // Kept so that stopIfCancelled() can close the source whichever step notices the
            // cancellation. Steps that close the source themselves reset this member as well.
            self->m_source = source;
            // The copies run on a worker while the timeline merges; the playlists follow once both are done.
            self->m_stepsLeft = 2;
            // The counter has to stand at two before either call: without a timeline file,
            // importTimeline() counts its step down before it returns.
            self->copyVideos(source);
            self->importTimeline(std::move(source));
        });
}

void ProjectCombiner::copyVideos(std::shared_ptr<ProjectDocument> source)
{
    if (stopIfCancelled())
        return;
    struct Planned {
        QString from;
        QString progress;
    };
    // The paths and progress texts are gathered here, so the worker handles plain strings and does
    // not read the source's angles.
    std::vector<Planned> planned;
    const auto& angles = source->angles()->items;
    const QString name = packageName(m_sources[m_index].path);
    for (std::size_t k = 0; k < angles.size(); ++k) {
        const auto& videos = angles[k]->videos();
        for (std::size_t v = 0; v < videos.size(); ++v)
            planned.push_back({ videos[v]->url,
                localized("Adding video %@ of %@ for angle %@ of %@ from package %@",
                    "combine project save. args in order: video count, total video count in angle, angle count, "
                    "total angles in project, package name",
                    QString::number(v + 1), QString::number(videos.size()), QString::number(k + 1),
                    QString::number(angles.size()), name) });
    }
    const QString videosFolder = QDir(m_building).filePath(QString::fromLatin1(ProjectDocument::videosFolderName));
    auto self = shared_from_this();
    auto cancelled = m_cancelled;
    startOnThreadPool([self, source, planned, videosFolder, cancelled]() mutable {
        QStringList copies;
        bool failed = false;
        for (const Planned& each : planned) {
            // Leaving the loop on a cancel is not a failure: the shorter list still goes to
            // addVideos(), whose first check ends the run before the list is used.
            if (*cancelled)
                break;
            runOnMain([self, text = each.progress] { self->information(text); });
            // Only a regular file of the source is copied: a link out of its package, a FIFO or a device is not.
            const QFileInfo from(each.from);
            // Videos from different packages can share a file name, so each copy asks for a unique
            // one. An empty answer counts as a failed copy.
            const QString copy = Functions::uniqueFileURL(videosFolder, from.fileName(), 99);
            if (from.isSymLink() || !from.isFile() || copy.isEmpty() || !copyFileExclusively(each.from, copy)) {
                failed = true;
                break;
            }
            // Probed here rather than on the main thread, where opening the copy then finds the probe remembered
            // (and reports a failed one).
            static_cast<void>(MediaAsset::load(copy));
            copies.append(copy);
        }
        runOnMain([self, source = std::move(source), copies, failed]() mutable {
            if (failed) {
                source->close();
                self->m_source.reset();
                self->fail(
                    localized("Error adding video to the new project.", "combine project"), AlertStyle::informational);
                return;
            }
            self->addVideos(std::move(source), copies);
        });
    });
}

// Opens the copies at their shifted places and collects them per angle. Angles are matched by
// position, not by title: the second angle of each source goes into the second angle of the
// result.
void ProjectCombiner::addVideos(std::shared_ptr<ProjectDocument> source, QStringList copies)
{
    if (stopIfCancelled())
        return;
    // `copies` is one flat list, so these loops must visit angles and videos in the same order as
    // the planning loops in copyVideos(); otherwise a file would get the start and trims of
    // another video.
    qsizetype next = 0;
    const auto& angles = source->angles()->items;
    for (std::size_t k = 0; k < angles.size(); ++k) {
        // An angle's title is that of the first project with an angle at its place.
        if (k >= m_angleVideos.size())
            m_angleVideos.push_back({ angles[k]->title, {} });
        for (const auto& video : angles[k]->videos()) {
            auto added = next < copies.size()
                ? AngleVideo::open(copies[next++], video->start + m_offset, video->trimStart, video->trimEnd, true)
                : nullptr;
            if (!added) {
                source->close();
                m_source.reset();
                fail(localized("Error adding video to the new project.", "combine project"), AlertStyle::informational);
                return;
            }
            // The copy has the source's bytes, so the source's verdict holds for it; a video never checked is checked
            // when the combined project opens. A check ending after the combined project's save would save it again,
            // each time a full write of every highlight, which its close then waited for on the main thread.
            added->videoSuccessfullyChecked = video->videoSuccessfullyChecked;
            added->needsConversion = video->needsConversion;
            added->foundIssues = video->foundIssues;
            m_angleVideos[k].second.push_back(added);
        }
    }
    advance();
    stepDone(std::move(source));
}

// Whichever of the two steps ends last moves on to the playlists. Going on earlier would let
// sourceDone() close the source and raise m_offset while the other step still needs them.
void ProjectCombiner::stepDone(std::shared_ptr<ProjectDocument> source)
{
    if (--m_stepsLeft == 0)
        copyPlaylists(std::move(source));
}

void ProjectCombiner::importTimeline(std::shared_ptr<ProjectDocument> source)
{
    if (stopIfCancelled())
        return;
    const Source& entry = m_sources[m_index];
    const QString file
        = entry.timeline ? QDir(entry.path).filePath(*entry.timeline + QStringLiteral(".json")) : QString();
    // A source with no timeline chosen, or whose file is gone, is no error: the step counts as
    // done, without an advance().
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        stepDone(std::move(source));
        return;
    }
    information(localized("Importing timeline data from package %@, this may take some time...", "combine project",
        packageName(entry.path)));
    auto self = shared_from_this();
    // Reading and parsing happen on the worker; the import itself changes the combined document's
    // timeline and goes back to the main thread.
    startOnThreadPool([self, source, file]() mutable {
        std::optional<QString> error;
        std::optional<TimelineJsonContents> contents;
        const auto bytes = RegularFile::read(file, combineTimelineMaximumBytes);
        if (!bytes) {
            error = RegularFile::describe(bytes.error(), combineTimelineMaximumBytes);
        } else if (auto parsed = TimelineJsonFile::contents(*bytes)) {
            contents = std::move(*parsed);
        } else {
            error = parsed.error().localizedDescription();
        }
        runOnMain([self, source = std::move(source), error, contents = std::move(contents), file]() mutable {
            if (error || !contents) {
                source->close();
                self->m_source.reset();
                self->fail(combineNewDocumentError(localized("The timeline %@ could not be read: %@", "combine project",
                    QFileInfo(file).fileName(), error.value_or(QString()))));
                return;
            }
            // The offset is the same one addVideos() adds to the video starts, which keeps
            // timeline items on the pictures they belong to.
            TimelineJsonReadOptions options;
            options.offset = self->m_offset;
            options.isImport = true;
            options.checkVersion = true;
            TimelineJsonFile::importData(self->m_document->timeline(), std::move(*contents), options,
                [self, source = std::move(source)](bool) mutable {
                    self->advance();
                    self->stepDone(std::move(source));
                });
        });
    });
}

void ProjectCombiner::copyPlaylists(std::shared_ptr<ProjectDocument> source)
{
    if (stopIfCancelled())
        return;
    // The source's playlists load after its timeline: their items are copied once they are in.
    if (source->playlistsAreLoading()) {
        // Asks again every 20 milliseconds. Each attempt starts with the cancel check above, so a
        // cancel also ends the waiting.
        auto self = shared_from_this();
        QTimer::singleShot(
            20, [self, source = std::move(source)]() mutable { self->copyPlaylists(std::move(source)); });
        return;
    }
    const auto playlists = source->playlists();
    if (playlists.empty()) {
        sourceDone(std::move(source));
        return;
    }
    information(localized("Importing %@ playlists from the orginal package %@", "combine project",
        QString::number(playlists.size()), packageName(m_sources[m_index].path)));
    // Set to the full number before the first load is asked for, so that an early answer cannot
    // bring it to zero while playlists are still to come.
    m_pendingPlaylists = int(playlists.size());
    auto self = shared_from_this();
    for (const auto& original : playlists) {
        const QString name = original->name();
        const auto file = m_document->createPlaylistFile(name);
        // Failing to create the file ends the whole run, unlike a playlist whose load is declined
        // below, which is merely left out.
        if (!file) {
            source->close();
            m_source.reset();
            fail(combineNewDocumentError(localized("The playlist %@ could not be copied.", "combine project", name)));
            return;
        }
        auto copy = Playlist::initWithDocument(*file, name, m_document.get());
        copy->shouldCleanup = true;
        // The callback holds the copy and the source, so both live until the load has answered.
        Playlist::loadForCombineProjects(shiftedPlaylistRecord(original->jsonRecord(), m_offset), copy,
            [self, copy, source, name, file = *file](bool ok) {
                if (ok) {
                    copy->setName(name);
                    self->m_document->importPlaylist(true, copy);
                } else {
                    // Declined (written by a newer version) or unreadable: left out.
                    QFile::remove(
                        QDir(self->m_building)
                            .filePath(QString::fromLatin1(ProjectDocument::playlistsFolderName) + '/' + file));
                }
                // Declined playlists are counted too; otherwise a single one would keep the source
                // from ever being finished.
                if (--self->m_pendingPlaylists == 0)
                    self->sourceDone(source);
            });
    }
}

void ProjectCombiner::sourceDone(std::shared_ptr<ProjectDocument> source)
{
    // The duration is read before the source is closed. If the offset was 100 and this source
    // lasts 250, the next one starts at 350.
    m_offset += source->angles()->duration();
    source->close();
    m_source.reset();
    ++m_index;
    nextSource();
}

void ProjectCombiner::finish()
{
    if (stopIfCancelled())
        return;
    // Made whole at the end: an angle's first added video would be moved to 0.
    const QString videosFolder = QDir(m_building).filePath(QString::fromLatin1(ProjectDocument::videosFolderName));
    // An angle found only in the second source keeps its place this way: with an offset of 100,
    // its video from 0 starts at 100.
    for (auto& [title, videos] : m_angleVideos)
        m_document->angles()->append(Angle::create(videosFolder, title, QUuid::createUuid(), std::move(videos), 0));
    m_angleVideos.clear();
    // The layouts and angles into the settings without saves of their own: the one save below writes them.
    m_document->setShouldSave(false);
    m_document->projectAngles().settleLayouts();
    m_document->projectAngles().storeAngles();
    m_document->setShouldSave(true);
    auto self = shared_from_this();
    m_document->saveDocument([self](const std::optional<Error>& error) {
        if (error) {
            self->fail(combineNewDocumentError(error->localizedDescription()));
            return;
        }
        // The document is closed before the package is read back or moved, and reset so that end()
        // does not close it a second time.
        self->m_document->close();
        self->m_document.reset();
        self->readBack();
    });
}

// Without removal of the originals the check is skipped and counts as passed; otherwise the
// written package is loaded once as proof that it can be read.
void ProjectCombiner::readBack()
{
    if (stopIfCancelled())
        return;
    auto self = shared_from_this();
    // Only originals that go to the Trash ask for the package to read back first.
    if (!m_removeOriginals) {
        placeAndFinish(MultiProjectLoader::Outcome::loaded);
        return;
    }
    ExternalProjectLoader::loadDocument(
        m_building, [self](MultiProjectLoader::Outcome outcome, std::shared_ptr<ProjectDocument> written) {
            // Only the outcome matters, so the loaded document is closed at once, before the
            // folder is moved.
            if (written)
                written->close();
            self->placeAndFinish(outcome);
        });
}

void ProjectCombiner::placeAndFinish(MultiProjectLoader::Outcome readBack)
{
    // The last point at which a cancel takes effect. Once the package has been moved, the run ends
    // as made.
    if (stopIfCancelled())
        return;
    if (readBack != MultiProjectLoader::Outcome::loaded) {
        fail(combineNewDocumentError(localized("The combined project could not be read back.", "combine project")));
        return;
    }
    if (!movePackageIntoPlace(m_building, m_target)) {
        fail(combineNewDocumentError(
            localized("The combined project could not be moved to %@.", "combine project", m_target)));
        return;
    }
    if (m_removeOriginals) {
        information(localized("Removing original packages", "combine project"));
        advance();
        // Reached only after the combined package is in place. A source that DocumentController
        // has a document for is left where it is, and one that cannot go to the Trash is only
        // logged: the result still counts as made.
        for (const Source& source : m_sources) {
            if (DocumentController::shared().documentForUrl(source.path))
                continue;
            if (!moveToTrash(source.path))
                logInternal(QStringLiteral("CombineProjectsWindowController"),
                    QStringLiteral("Can't remove project at ") + source.path);
        }
    }
    Outcome made;
    made.made = true;
    end(made);
}

// Returns true when the calling step must not go on. That includes a run already ended by a
// failure, so callbacks arriving late do nothing. On the first call after a cancel it also closes
// the current source and reports the cancellation.
bool ProjectCombiner::stopIfCancelled()
{
    if (m_ended)
        return true;
    if (!*m_cancelled)
        return false;
    if (m_source) {
        m_source->close();
        m_source.reset();
    }
    Outcome cancelled;
    cancelled.cancelled = true;
    end(cancelled);
    return true;
}

// Does not touch m_source: a step that fails while a source is open closes and resets it first. A
// failure after the run has ended is dropped, so the first result stands.
void ProjectCombiner::fail(const QString& message, AlertStyle style)
{
    if (m_ended)
        return;
    Outcome failed;
    failed.error = message;
    failed.errorStyle = style;
    end(failed);
}

// The single exit of a run; m_ended makes sure that the completion is called at most once.
void ProjectCombiner::end(Outcome outcome)
{
    if (m_ended)
        return;
    m_ended = true;
    // The completion may let go of the last owner.
    const auto self = shared_from_this();
    if (m_document) {
        m_document->close();
        m_document.reset();
    }
    // The document is closed above before its folder is removed. A made package has already been
    // moved away, so only failed or cancelled runs clean up here.
    if (!outcome.made && !m_building.isEmpty())
        QDir(m_building).removeRecursively();
    // Called last, when the state is settled. Moving it into a local lets go of whatever it
    // captured as soon as it returns.
    if (auto completion = std::move(m_completion))
        completion(outcome);
}
