/*
 * Turns a SportsCode package into a project or a stand-alone playlist through a chain of
 * asynchronous steps. prepare joins the videos and saves a new project in a temporary place, the
 * exporter writes the joined movie into it, exported adds that movie as an angle and imports the
 * timeline, and saved moves the project to its target or builds the playlist from it. Every way
 * out goes through end, which acts once, cleans up and reports the outcome. The object owns itself
 * through m_running until then, and the steps look at m_cancelled between them.
 */
#include "project/SportsCodeConversion.h"

#include "export/VideoCompilation.h"
#include "export/VideoExporter.h"
#include "media/ExportSession.h"
#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "project/PackagePlacement.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/Functions.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <set>

namespace {

QString conversionError(const char* text)
{
    return localized(text, "SportsCode import error");
}

} // namespace

SportsCodeConversion::~SportsCodeConversion() = default;

// A title's place in this list is the index presetForQuality takes, so the two have to change
// together.
QStringList SportsCodeConversion::qualityTitles()
{
    return { QStringLiteral("HD720 AVC/H.264"), QStringLiteral("HD1080 AVC/H.264"), QStringLiteral("HD1080 HEVC"),
        QStringLiteral("4K HEVC") };
}

QString SportsCodeConversion::presetForQuality(int index)
{
    switch (index) {
    case 1:
        return QString::fromLatin1(ExportSession::preset1920x1080);
    case 2:
        return QString::fromLatin1(ExportSession::presetHEVC1920x1080);
    case 3:
        return QString::fromLatin1(ExportSession::presetHEVC3840x2160);
    // Index 0, the first title, comes here, and so does an index outside the list.
    default:
        return QString::fromLatin1(ExportSession::preset1280x720);
    }
}

QStringList SportsCodeConversion::sortedByModificationDate(
    std::vector<std::pair<QString, std::optional<QDateTime>>> files)
{
    // Files without a date come first, and two of them count as equal, which keeps the order valid
    // for the sort. With a at 10:00, b undated and c at 09:00 the result is b, c, a. The stable
    // sort leaves files of the same date in the order given.
    std::stable_sort(files.begin(), files.end(), [](const auto& left, const auto& right) {
        if (!left.second || !right.second)
            return !left.second && right.second;
        return *left.second < *right.second;
    });
    QStringList sorted;
    for (const auto& [file, date] : files)
        sorted << file;
    return sorted;
}

QStringList SportsCodeConversion::sortedByModificationDate(const QStringList& files)
{
    std::vector<std::pair<QString, std::optional<QDateTime>>> dated;
    for (const QString& file : files) {
        // Each date is read once before the sort, so a file changed meanwhile cannot make the
        // comparisons contradict each other. A file that is gone has no valid date and sorts to
        // the front.
        const QDateTime modified = QFileInfo(file).lastModified();
        dated.emplace_back(file, modified.isValid() ? std::optional<QDateTime>(modified) : std::nullopt);
    }
    return sortedByModificationDate(std::move(dated));
}

std::shared_ptr<Composition> SportsCodeConversion::joinPackageVideos(const QStringList& files)
{
    // A part gone since the listing is left out; the following ones close the gap.
    QStringList present;
    for (const QString& file : sortedByModificationDate(files)) {
        if (QFileInfo(file).isFile())
            present << file;
    }
    return VideoCompilation::initForFiles(present)->composition;
}

std::shared_ptr<SportsCodeConversion> SportsCodeConversion::start(SportsCodePackage package, QString target,
    Result result, int quality, QWidget* sheetWindow, Observer observer, Completion completion)
{
    // The object has to be in a shared_ptr before prepare runs, because the steps call
    // shared_from_this.
    std::shared_ptr<SportsCodeConversion> conversion(new SportsCodeConversion);
    conversion->m_package = std::move(package);
    // Made absolute at once, so that a later change of the working folder does not move the
    // target.
    conversion->m_target = QFileInfo(target).absoluteFilePath();
    conversion->m_result = result;
    conversion->m_quality = quality;
    conversion->m_sheetWindow = sheetWindow;
    conversion->m_observer = std::move(observer);
    conversion->m_completion = std::move(completion);
    // The conversion owns itself from here, so a caller may drop the returned pointer while it
    // runs. end breaks this circle.
    conversion->m_running = conversion;
    // A failure in prepare ends the conversion at once, so the completion can run before start has
    // returned.
    conversion->prepare();
    return conversion;
}

// Reports nothing itself. A running exporter answers with an error that its progress handler turns
// into the cancelled outcome; otherwise the next step that looks at the flag ends the conversion.
void SportsCodeConversion::cancel()
{
    m_cancelled = true;
    if (m_exporter && !m_exporter->isFinished())
        m_exporter->cancel();
}

void SportsCodeConversion::prepare()
{
    m_composition = joinPackageVideos(m_package.videoFiles);
    if (!m_composition) {
        Outcome failed;
        // The first file's folder decides which text is shown, and an empty list gets the movie
        // data one.
        failed.error = m_package.videoFiles.isEmpty()
                || QFileInfo(m_package.videoFiles.front()).path().contains(QStringLiteral("MOVIE DATA folder"))
            ? conversionError("Error creating movie from the movie data folder!")
            : conversionError("Error creating movie from the video data folder!");
        end(failed);
        return;
    }
    const QString projectName = QFileInfo(m_target).completeBaseName() + QStringLiteral(".")
        + QString::fromLatin1(ProjectDocument::packageExtension);
    if (m_result == Result::project) {
        const QFileInfo target(m_target);
        // The project is built beside its target under a hidden name: for "Match.x" that is
        // ".Match.x.partial-" and a random part. An unfinished project thus never bears the
        // target's name, and the final move stays within one folder.
        m_building = QDir(target.absolutePath())
                         .filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".partial-")
                             + Functions::randomString(8));
    } else {
        // For a playlist the project is only a means, so it gets a scratch folder of its own,
        // which end removes as a whole.
        m_scratch = Functions::temporaryItemsURL(QStringLiteral("convert-") + Functions::randomString(8));
        if (m_scratch.isEmpty()) {
            Outcome failed;
            failed.error = conversionError("Could not create the folders for the new project.");
            end(failed);
            return;
        }
        m_building = QDir(m_scratch).filePath(projectName);
    }
    auto created = ProjectDocument::create(QString::fromLatin1(ProjectDocument::typeName));
    if (!created) {
        Outcome failed;
        failed.error = conversionError("Error creating the new Qorl Project file.") + QLatin1Char(' ')
            + created.error().localizedDescription();
        end(failed);
        return;
    }
    m_document = *created;
    auto self = shared_from_this();
    // The captured pointer keeps the conversion alive until the save answers.
    m_document->saveAs(m_building, [self](const std::optional<Error>& error) {
        const QString videos = QDir(self->m_building).filePath(QString::fromLatin1(ProjectDocument::videosFolderName));
        // The save may have made the videos folder already; it is created only when it is not
        // there.
        if (error || (!QFileInfo(videos).isDir() && !QDir().mkdir(videos))) {
            Outcome failed;
            failed.error = conversionError("Could not create the folders for the new project.");
            self->end(failed);
            return;
        }
        // While the project was being saved there was no exporter for cancel to stop, so the flag
        // is looked at before one is started.
        if (self->m_cancelled) {
            Outcome cancelled;
            cancelled.cancelled = true;
            self->end(cancelled);
            return;
        }
        self->m_exporter = VideoExporter::initWithComposition(self->m_composition);
        self->m_exporter->title = self->m_package.name;
        // The conversion owns the exporter and the exporter its handler, so a strong pointer in
        // the handler would close a circle.
        std::weak_ptr<SportsCodeConversion> weak = self;
        self->m_exporter->progressHandler = [weak](const VideoExporter::ErrorPointer& error, float fraction) {
            auto conversion = weak.lock();
            // Stopping the exporter in end can bring one more report, which must not reach the
            // observer.
            if (!conversion || conversion->m_ended)
                return;
            if (conversion->m_observer.progress)
                conversion->m_observer.progress(fraction);
            if (error) {
                Outcome failed;
                // Either sign is enough: the exporter's own cancelled error, known by its text, or
                // the flag, when the stopped export fails with some other error.
                if (error->localizedDescription() == localizedDescription(DocumentError::Cancelled)
                    || conversion->m_cancelled)
                    failed.cancelled = true;
                else
                    failed.error = conversionError("Error converting the video.") + QLatin1Char(' ')
                        + error->localizedDescription();
                conversion->end(failed);
                return;
            }
            // Only the end of a complete run finishes: 0.9999 is still running.
            if (fraction == 1.0f)
                conversion->exported();
        };
        self->m_exporter->exportTo(Functions::uniqueFileURL(videos, QStringLiteral("import.mov"), 99), true,
            presetForQuality(self->m_quality));
    });
}

void SportsCodeConversion::exported()
{
    // A cancel that comes after the export has finished finds no running exporter, so it takes
    // effect here.
    if (m_cancelled) {
        Outcome cancelled;
        cancelled.cancelled = true;
        end(cancelled);
        return;
    }
    const QString videos = QDir(m_building).filePath(QString::fromLatin1(ProjectDocument::videosFolderName));
    // The exporter is asked for its file, since the name was picked by uniqueFileURL and need not
    // be known here.
    auto video = AngleVideo::open(m_exporter->url(), 0, 0, 0, false);
    if (!video) {
        Outcome failed;
        failed.error = conversionError("Error creating main angle from the exported video!");
        end(failed);
        return;
    }
    // The joined movie is the one video of a single angle, both at time 0. The angle is in the
    // project before the timeline is imported and the document saved.
    m_document->angles()->append(
        Angle::create(videos, localized("Angle 1", "import sportscode"), QUuid::createUuid(), { video }, 0));
    m_document->projectAngles().settleLayouts();
    m_document->projectAngles().storeAngles();
    TimelineJsonReadOptions options;
    options.isImport = true;
    options.checkVersion = true;
    auto self = shared_from_this();
    // The timeline goes over as JSON, so the project gets rows and highlights of its own. The
    // package's timeline stays as it was, and buildStandalonePlaylist still reads it.
    TimelineJsonFile::importData(
        m_document->timeline(), TimelineJsonFile::exportJSON(*m_package.timeline, false, false), options, [self](bool) {
            // end lets go of m_document, so after it there is nothing left to save.
            if (self->m_ended)
                return;
            self->m_document->saveDocument([self](const std::optional<Error>& error) {
                if (error) {
                    Outcome failed;
                    failed.error = conversionError("Error creating the new Qorl Project file.") + QLatin1Char(' ')
                        + error->localizedDescription();
                    self->end(failed);
                    return;
                }
                self->saved();
            });
        });
}

void SportsCodeConversion::saved()
{
    // For a project this is the last look at the flag: once the move below has begun, a cancel no
    // longer changes the outcome.
    if (m_cancelled) {
        Outcome cancelled;
        cancelled.cancelled = true;
        end(cancelled);
        return;
    }
    // The playlist is made from the open document, so this way leaves before the document is
    // closed.
    if (m_result == Result::standalonePlaylist) {
        buildStandalonePlaylist();
        return;
    }
    // The document is closed before its folder gets another name, so that it does not go on
    // working with the old path. The reset also keeps end from closing it a second time.
    m_document->close();
    m_document.reset();
    Outcome outcome;
    // When the move fails, made stays false and end removes the folder that was built.
    if (!movePackageIntoPlace(m_building, m_target)) {
        outcome.error = conversionError("Could not create the folders for the new project.");
        end(outcome);
        return;
    }
    outcome.made = true;
    outcome.result = m_target;
    end(outcome);
}

void SportsCodeConversion::buildStandalonePlaylist()
{
    if (m_observer.extractingParts)
        m_observer.extractingParts();
    const QString name = QFileInfo(m_target).completeBaseName();
    auto playlist = Playlist::initWithDocument(name, name, m_document.get());
    playlist->shouldCleanup = true;
    playlist->shouldSave = false;
    // Rows in order, a row's highlights in order, each highlight once.
    std::set<const Highlight*> taken;
    // Highlights are told apart by their address: rows with h1, h2 and h2, h3 give h1, h2, h3,
    // with h2 at its first place. Empty entries, and highlights no item can be made from, are
    // passed over.
    for (const auto& row : m_package.timeline->storedRows()) {
        for (const auto& highlight : row->highlights()) {
            if (!highlight || !taken.insert(highlight.get()).second)
                continue;
            if (auto item = playlist->makeItemFromHighlight(*highlight))
                playlist->addHighlights(item);
        }
    }
    auto self = shared_from_this();
    // The callback holds the conversion and the playlist until the playlist has been written or
    // has failed.
    m_document->createStandalonePlaylist(
        m_target, playlist, m_sheetWindow, [self, playlist](bool success, std::optional<int> failures) {
            Outcome outcome;
            // Success is looked at before the flag, so a playlist that was finished in spite of a
            // cancel counts as made. A missing count of failures becomes 0.
            if (success) {
                outcome.made = true;
                outcome.result = self->m_target;
                outcome.failures = failures.value_or(0);
            } else if (self->m_cancelled) {
                outcome.cancelled = true;
            } else {
                outcome.error = conversionError("Error creating the standalone playlist.");
            }
            self->end(outcome);
        });
}

void SportsCodeConversion::end(Outcome outcome)
{
    // Several steps and a late report of the exporter can all arrive here; the first outcome
    // stands.
    if (m_ended)
        return;
    // Set before the exporter is cancelled, so that its handler ignores the report which the
    // cancel brings.
    m_ended = true;
    // The completion may let go of the last owner.
    const auto self = shared_from_this();
    if (m_exporter && !m_exporter->isFinished())
        m_exporter->cancel();
    // The document is closed while its folder still exists, before the removal below.
    if (m_document) {
        m_document->close();
        m_document.reset();
    }
    // The intermediate project of a playlist always goes; a project only when it was not made. A cancelled export
    // session ends on its own thread a little later and may still open its file in the package meanwhile: the
    // folder goes once the exporter says nothing of it writes any more.
    const QString leftover = !m_scratch.isEmpty() ? m_scratch : !outcome.made ? m_building : QString();
    // Nothing is left over when a project was made, or when the videos could not be joined and no
    // place had been chosen yet.
    if (!leftover.isEmpty()) {
        // Captures only the path, because it may run after the conversion is gone.
        const auto remove = [leftover] { QDir(leftover).removeRecursively(); };
        if (m_exporter)
            m_exporter->whenStopped(remove);
        else
            remove();
    }
    // Moved into a local, so that whatever the completion holds is released right after the call.
    if (auto completion = std::move(m_completion))
        completion(outcome);
    // Ends the self-ownership; the local pointer above keeps the object until this method returns.
    m_running.reset();
}
