// Reading of the project document's package: settings, timeline files, the newer-version question and the start
// of the first timeline load.
#include "project/ProjectDocument.h"

#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Localized.h"
#include "platform/ThreadPoolWork.h"
#include "platform/UndoManager.h"
#include "project/ProjectAngles.h"
#include "project/ProjectPackageFiles.h"
#include "project/ProjectPackageWriter.h"
#include "project/ProjectSportDetection.h"
#include "project/TimelineFiles.h"
#include "scheme/HighlightVariable.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PackageFiles.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SystemInformation.h"
#include "services/VersionNumber.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"
#include "timeline/TimelineLoadingState.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>

#include <algorithm>

namespace {

// Shown here, once: the error returned is marked as shown. A project read for external use shows nothing.
Error shownReadingError(DocumentError code, const QString& package, bool show)
{
    DocumentFailure error(code);
    if (!show)
        return error;
    Functions::runModalAlert(localized("The project “%@” could not be opened.", "error when reading a project",
                                 QFileInfo(package).fileName())
            + QStringLiteral("\n\n") + error.localizedDescription(),
        { localized("Ok", "default ok button") }, AlertStyle::critical);
    error.markShown();
    return error;
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return true;
    default:
        return false;
    }
}

bool isInteger(const QVariant& value)
{
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
}

// Classes a project's variable archives may hold: the variable and plain values, nothing else.
const KeyedUnarchiver::ClassNames& variableClasses()
{
    static const KeyedUnarchiver::ClassNames classes = [] {
        KeyedUnarchiver::ClassNames names = KeyedUnarchiver::foundationClasses();
        names.insert(QString::fromLatin1(HighlightVariable::archivedClassName));
        return names;
    }();
    return classes;
}

} // namespace

void ProjectDocument::closeLater()
{
    // Held until then, so that the document outlives the failed read that asked for it.
    runOnMain([document = QPointer<ProjectDocument>(this)] {
        if (document)
            document->close();
    });
}

std::optional<Error> ProjectDocument::readFromUrl(const QString& path, const QString& typeName)
{
    setFileUrl(path);
    m_readFromUrl = fileUrl();
    std::optional<Error> outcome;
    readPackage(fileUrl(), typeName, std::nullopt, false, [&](const std::optional<Error>& error) { outcome = error; });
    return outcome;
}

void ProjectDocument::readFromUrlInBackground(const QString& path, const QString& typeName, ReadCompletion completion)
{
    setFileUrl(path);
    m_readFromUrl = fileUrl();
    readPackage(fileUrl(), typeName, std::nullopt, true, std::move(completion));
}

void ProjectDocument::readPackageFilesInBackground(
    const QString& path, const QString& typeName, ProjectPackageFiles files, ReadCompletion completion)
{
    setFileUrl(path);
    m_readFromUrl = fileUrl();
    readPackage(fileUrl(), typeName, std::move(files), true, std::move(completion));
}

void ProjectDocument::readPackage(const QString& package, const QString& typeName,
    std::optional<ProjectPackageFiles> readFiles, bool inBackground, ReadCompletion completion)
{
    const auto end = [&](std::optional<Error> error) {
        if (error && inBackground)
            m_timeline->setImporting(false);
        if (completion)
            completion(error);
    };
    const auto fail = [&](DocumentError code) { end(DocumentFailure(code)); };
    // The settings file is damaged: the analyst hears which project, which file and why.
    const auto damaged = [&](const QString& reason) {
        end(damagedFileFailure(DocumentError::ProjectCorrupt, QFileInfo(package).fileName(),
            QString::fromLatin1(ProjectDocument::settingsFileName), reason));
    };

    if (typeName != QLatin1String(ProjectDocument::typeName)) {
        closeLater();
        end(shownReadingError(DocumentError::UnknownFileType, package, !m_isLoadingForExternalUse));
        return;
    }
    ProjectPackageFiles files = readFiles ? std::move(*readFiles) : ProjectPackageFiles::read(package);
    if (files.layout == ProjectPackageFiles::Layout::notADirectory) {
        fail(DocumentError::FileIsNotADirectory);
        return;
    }

    UndoManager* undo = undoManager();
    undo->removeAllActions();
    setShouldSave(false);

    if (files.layout == ProjectPackageFiles::Layout::noSettingsFile) {
        close();
        end(shownReadingError(DocumentError::ProjectCorrupt, package, !m_isLoadingForExternalUse));
        return;
    }

    QStringList timelines = files.timelineFiles;
    const bool placeholderTimeline = timelines.isEmpty();
    if (placeholderTimeline)
        timelines << QString::fromLatin1(defaultTimelineName);
    TimelineFiles::sortNames(timelines);
    m_timelineFiles = timelines;

    if (files.layout == ProjectPackageFiles::Layout::emptySettingsFile || !files.settings) {
        closeLater();
        damaged(localized("it is empty", "why a file of a document is damaged"));
        return;
    }
    const Expected<QVariant>& parsed = *files.settings;
    if (!parsed) {
        closeLater();
        end(parsed.error());
        return;
    }
    if (parsed->typeId() != QMetaType::QVariantMap) {
        closeLater();
        damaged(localized("it holds no settings", "why a file of a document is damaged"));
        return;
    }
    const QVariantMap stored = parsed->toMap();

    bool userAgreedToNewerVersion = false;
    const QVariant storedVersion = stored.value(QStringLiteral("applicationVersion"));
    if (storedVersion.typeId() == QMetaType::QString
        && VersionNumber::fromText(appVersionString()) < VersionNumber::fromText(storedVersion.toString())
        && !m_isLoadingForExternalUse) {
        const bool open = Functions::confirm(
            localized("This project was build in a newer version of Qorl. Please update your Qorl to make sure that "
                      "the project will work as expected. Do you want to open it anyway?",
                "project open"));
        if (!open) {
            // The analyst's own answer: the opening ends quietly, with nothing more to tell.
            close();
            DocumentFailure declined(DocumentError::Cancelled);
            declined.markShown();
            end(declined);
            return;
        }
        userAgreedToNewerVersion = true;
    }

    // A read in the background replaces the timeline from here on: the one held now is neither saved nor measured
    // (the angles' extent below) meanwhile, until the file's is in or the read fails.
    if (inBackground)
        m_timeline->setImporting(true);
    changeSettings([&](QVariantMap& settings) { settings = stored; });

    // A project read for a report counts its highlights without its videos: missing ones are not asked about.
    // Its loader's worker may have opened them already.
    if (files.angles && m_isLoadingForExternalUse)
        m_projectAngles->loadAngles(std::move(*files.angles));
    else if (m_isLoadingForExternalUse)
        m_projectAngles->loadAngles([](const QString&) { return true; });
    else
        m_projectAngles->loadAngles();
    if (m_projectAngles->cancelledLoadingDueToMissingFiles()) {
        closeLater();
        fail(DocumentError::ProjectCorrupt);
        return;
    }

    const QVariant sortingValue = stored.value(QStringLiteral("sorting"));
    if (sortingValue.typeId() == QMetaType::QString) {
        if (const auto sorting = timelineSortingFromText(sortingValue.toString())) {
            m_sorting = *sorting;
            refreshOnMainQueue();
        }
    }

    const QVariant variablesValue = stored.value(QStringLiteral("variables"));
    VariableList variables;
    if (variablesValue.typeId() == QMetaType::QVariantList) {
        for (const QVariant& item : variablesValue.toList()) {
            if (item.typeId() != QMetaType::QByteArray)
                continue;
            auto variable
                = KeyedUnarchiver::unarchivedObjectOfClass<HighlightVariable>(item.toByteArray(), variableClasses());
            if (variable && *variable)
                variables.push_back(*variable);
        }
    }
    m_variables = std::move(variables);

    m_currentTimeline = ProjectPackageFiles::currentTimelineName(m_timelineFiles, stored);
    if (!m_currentTimeline) {
        close();
        end(shownReadingError(DocumentError::TimelineDoesNotExists, package, !m_isLoadingForExternalUse));
        return;
    }

    if (!m_isLoadingForExternalUse) {
        const QVariant currentTime = stored.value(QStringLiteral("currentTime"));
        if (Preferences::getBool(QString::fromLatin1(PreferenceIdentifier::General::restoreTimelineTime), true)
            && isNumber(currentTime))
            m_startTime = currentTime.toDouble();

        const QVariant sport = stored.value(QStringLiteral("detectedSport"));
        const QVariant sportVersion = stored.value(QStringLiteral("detectedSportVersion"));
        const QVariant sportConfidence = stored.value(QStringLiteral("detectedSportConfidence"));
        const std::optional<SportDetectorType> storedSport
            = sport.typeId() == QMetaType::QString ? sportDetectorTypeFromRawValue(sport.toString()) : std::nullopt;
        if (storedSport && isInteger(sportVersion) && sportVersion.toLongLong() > 0 && isNumber(sportConfidence)
            && sportConfidence.toDouble() > 0)
            setDetectedSport(*storedSport, sportVersion.toLongLong(), sportConfidence.toDouble());
        else
            ProjectSportDetection::detectAutomatically(*this);
    }

    // A timeline that does not parse fails the opening itself with the reader's message, before anything of
    // the package is used or written (its full reading into the model runs later, in the background).
    const QString timelineName = *m_currentTimeline;
    // A package without a timeline file opens with an empty one, which only its first save writes; a link or a
    // folder in its place is refused by the read.
    std::optional<QByteArray> emptyTimeline;
    if (placeholderTimeline
        && PackageFiles::isAbsent(TimelineFiles::timelineFilePath(package, QString::fromLatin1(defaultTimelineName))))
        emptyTimeline = TimelineJsonFile::encode(TimelineJsonFile::exportJSON(*m_timeline, false, false));
    // A project read for a report comes with its file read already (ProjectPackageFiles::readForExternalUse).
    const std::shared_ptr<const Expected<TimelineJsonContents>> readAlready
        = !placeholderTimeline && files.currentTimeline == timelineName ? files.currentTimelineContents : nullptr;
    const auto readTimeline = [package, timelineName, emptyTimeline] {
        return emptyTimeline ? TimelineJsonFile::contents(*emptyTimeline)
                             : TimelineFiles::readContents(package, timelineName);
    };
    m_firstTimelineLoading = true;
    const TimelineFileCheck check { QFileInfo(package).completeBaseName(),
        stored.value(QStringLiteral("fileVersion")).toLongLong(),
        !userAgreedToNewerVersion && !m_isLoadingForExternalUse };
    if (!inBackground) {
        end(readCurrentTimeline(readTimeline(), check));
        return;
    }
    // A large file takes longer to read and parse than a frame: a worker does it, with the timeline in its
    // loading state meanwhile, neither drawn nor saved.
    m_timelineLoadingState->setTimelineIsLoading();
    QPointer<ProjectDocument> guarded(this);
    const auto takeRead = [guarded, check, completion = std::move(completion)](
                              std::shared_ptr<const Expected<TimelineJsonContents>> timeline) {
        if (!guarded || guarded->isClosed()) {
            // Closed while the file was read: nothing to tell the analyst.
            DocumentFailure cancelled(DocumentError::Cancelled);
            cancelled.markShown();
            if (completion)
                completion(cancelled);
            return;
        }
        guarded->m_timeline->setImporting(false);
        const std::optional<Error> error = guarded->readCurrentTimeline(*timeline, check);
        if (error)
            guarded->m_timelineLoadingState->timelineLoadingFinished();
        if (completion)
            completion(error);
    };
    // Taken in a later turn either way: the caller's own call ends first.
    if (readAlready) {
        runOnMain([takeRead, readAlready] { takeRead(readAlready); });
        return;
    }
    startOnThreadPool([readTimeline, takeRead] {
        auto timeline = std::make_shared<const Expected<TimelineJsonContents>>(readTimeline());
        runOnMain([takeRead, timeline] { takeRead(timeline); });
    });
}

std::optional<Error> ProjectDocument::readCurrentTimeline(
    const Expected<TimelineJsonContents>& timeline, const TimelineFileCheck& check)
{
    if (!timeline) {
        close();
        // Which of the package's files is damaged, and how.
        const QString file = QFileInfo(TimelineFiles::timelineFilePath(fileUrl(), m_currentTimeline.value_or(QString())))
                                 .fileName();
        return Error(localized("The project “%@” could not be opened: its timeline file “%@” could not be read. %@",
            "Error when a project's timeline is damaged", check.packageName, file,
            timeline.error().localizedDescription()));
    }
    // A save cut short after its timeline left the settings one generation behind: the next save goes past both.
    const qint64 timelineGeneration = timeline->document.value(QLatin1String("file"))
                                          .toArray()
                                          .first()
                                          .toObject()
                                          .value(QLatin1String("fileVersion"))
                                          .toInteger(0);
    const qint64 generation = std::max(timelineGeneration, check.settingsGeneration);
    if (timelineGeneration > check.settingsGeneration) {
        logInternal(QStringLiteral("ProjectDocument"),
            QStringLiteral("the settings are older than the timeline (generation %1); the last save was cut short")
                .arg(timelineGeneration));
        changeSettings([&](QVariantMap& settings) { settings.insert(QStringLiteral("fileVersion"), timelineGeneration); });
    }
    // The document parsed above is the one read into the model: the file is not parsed twice on the main thread.
    TimelineFiles::loadTimeline(
        *this, *m_currentTimeline, check.checkVersion, false,
        [document = QPointer<ProjectDocument>(this)](bool loaded) {
            if (document)
                document->finishFirstTimelineLoad(loaded);
        },
        *timeline);
    readPlaylists(generation);
    // Saving stays off until the first timeline has loaded: a save before would write a timeline that is
    // still being read.
    refreshTimeline(false);
    return std::nullopt;
}

void ProjectDocument::finishFirstTimelineLoad(bool loaded)
{
    m_firstTimelineLoading = false;
    setShouldSave(true);
    if (loaded) {
        m_shouldCleanupOnClose = true;
        refreshTimeline(false);
    } else {
        closeLater();
    }
    if (auto timelineLoaded = std::move(m_timelineLoaded)) {
        m_timelineLoaded = nullptr;
        timelineLoaded(loaded);
    }
    emit timelineLoadFinished(loaded);
}

void ProjectDocument::revertToContentsOfUrl(const QString& path, const QString& typeName, ReadCompletion completion)
{
    // As the menu's open reads: the timeline file on a worker, into the model in turns of the main loop.
    readFromUrlInBackground(path, typeName,
        [document = QPointer<ProjectDocument>(this), completion = std::move(completion)](
            const std::optional<Error>& error) {
            if (!error && document)
                document->refreshTimeline(false);
            if (completion)
                completion(error);
        });
}
