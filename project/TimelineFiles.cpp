#include "project/TimelineFiles.h"

#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/NotificationCenter.h"
#include "platform/ThreadPoolWork.h"
#include "project/ProjectDocument.h"
#include "services/DamagedFileCopy.h"
#include "services/EasterEgg.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PackageFiles.h"
#include "services/TrashFiles.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"
#include "timeline/TimelineLoadingState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace {

QString okTitle()
{
    return localized("Ok", "default ok button");
}

void showMessage(ProjectDocument& project, const QString& message)
{
    Functions::showMessage(message, AlertStyle::informational, project.windowForSheet());
}

void postTimelineFilesChanged(ProjectDocument& project)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(TimelineFiles::timelineFilesChanged), &project);
}

bool isRemovedCharacter(QChar character)
{
    switch (character.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// Cuts at a character boundary so that the UTF-8 form stays within `bytes`.
QString cutToBytes(const QString& text, int bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    QString result;
    int used = 0;
    for (qsizetype index = 0; index < text.size();) {
        const qsizetype length = text.at(index).isHighSurrogate() && index + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(index, length);
        const int size = static_cast<int>(character.toUtf8().size());
        if (used + size > bytes)
            break;
        result += character;
        used += size;
        index += length;
    }
    return result;
}

// Insertion of copies into the current timeline; `rows` keeps the copies' rows alive, so that a row removed by
// the move (and dropped with the undo stack by the load) still names the row its highlights go back to.
void insertCopies(ProjectDocument& project, const std::vector<std::shared_ptr<Highlight>>& highlightCopies,
    const std::vector<std::shared_ptr<GlobalMarker>>& markerCopies)
{
    const std::shared_ptr<Timeline>& timeline = project.timeline();
    for (const auto& marker : markerCopies)
        timeline->addGlobalMarker(marker->name, marker->time);
    for (const auto& copy : highlightCopies) {
        const std::shared_ptr<Row> source = copy->row();
        const QString name = source ? source->name() : QString();
        const QColor color = source ? source->color() : QColor(Qt::black);
        std::shared_ptr<Row> row;
        for (const auto& each : timeline->rows()) {
            if (each->name() == name) {
                row = each;
                break;
            }
        }
        if (!row)
            row = timeline->addRow(name, color, true);
        if (!row)
            continue;
        row->addHighlight(copy, { .quiet = false, .plain = false, .allowOverlap = true });
    }
}

} // namespace

// ---------------------------------------------------------------- names and paths

QString TimelineFiles::safeName(const QString& name)
{
    QString result;
    result.reserve(name.size());
    for (const QChar character : name) {
        if (isRemovedCharacter(character))
            continue;
        result += (character == QLatin1Char('/') || character == QLatin1Char('\\')) ? QLatin1Char('-') : character;
    }
    result = result.trimmed();
    // A leading dot hides the file and ".." names the parent folder.
    while (result.startsWith(QLatin1Char('.')))
        result = result.mid(1).trimmed();
    return cutToBytes(result, maximumNameBytes).trimmed();
}

QString TimelineFiles::timelineFilePath(const QString& packagePath, const QString& name)
{
    if (packagePath.isEmpty() || !isSafeName(name))
        return {};
    return QDir(packagePath).filePath(name + QLatin1Char('.') + QLatin1String(fileExtension));
}

QStringList TimelineFiles::listTimelineFiles(const QString& packagePath)
{
    QStringList names;
    if (packagePath.isEmpty())
        return names;
    const QString suffix = QLatin1Char('.') + QLatin1String(fileExtension);
    const QFileInfoList entries = QDir(packagePath)
                                      .entryInfoList({ QStringLiteral("*") + suffix },
                                          QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            continue;
        const QString name = entry.fileName().chopped(suffix.size());
        if (isSafeName(name))
            names.append(name);
    }
    sortNames(names);
    return names;
}

Expected<QByteArray> TimelineFiles::readBytes(const QString& packagePath, const QString& name)
{
    const QString path = timelineFilePath(packagePath, name);
    auto bytes = PackageFiles::read(path, packagePath, TimelineJsonFile::maximumFileSize);
    if (bytes)
        return std::move(*bytes);
    if (bytes.error().kind == PackageFiles::Failure::Kind::missing)
        return Error(
            localized("The timeline file %@ does not exist.", "timeline file error", QFileInfo(path).fileName()));
    return Error(bytes.error().message);
}

Expected<TimelineJsonContents> TimelineFiles::readContents(const QString& packagePath, const QString& name)
{
    auto bytes = readBytes(packagePath, name);
    if (!bytes)
        return bytes.error();
    return TimelineJsonFile::contents(*bytes);
}

void TimelineFiles::sortNames(QStringList& names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
}

bool TimelineFiles::containsIgnoringCase(const QStringList& names, const QString& name, const QString& except)
{
    const QString lowered = name.toLower();
    const QString exceptLowered = except.toLower();
    return std::any_of(names.begin(), names.end(), [&](const QString& entry) {
        const QString entryLowered = entry.toLower();
        return (except.isNull() || entryLowered != exceptLowered) && entryLowered == lowered;
    });
}

// ---------------------------------------------------------------- create

void TimelineFiles::createTimeline(ProjectDocument& project, std::function<void(bool created)> completion)
{
    QPointer<ProjectDocument> guarded(&project);
    Functions::askTextOkCancel(localized("Please give a name for the new timeline", "create empty timeline"), QString(),
        false, project.windowForSheet(), [guarded, completion](std::optional<QString> text) {
            if (!guarded) {
                if (completion)
                    completion(false);
                return;
            }
            createTimeline(*guarded, text.value_or(QString()), completion);
        });
}

void TimelineFiles::createTimeline(
    ProjectDocument& project, const QString& typedName, std::function<void(bool created)> completion)
{
    const QString name = safeName(typedName);
    if (name.isEmpty()) {
        if (completion)
            completion(false);
        return;
    }
    if (containsIgnoringCase(project.timelineFiles(), name)) {
        showMessage(project, localized("There is already a timeline with this name.", "create empty timeline"));
        postTimelineFilesChanged(project);
        return;
    }

    QPointer<ProjectDocument> guarded(&project);
    auto create = [guarded, name, completion] {
        if (!guarded) {
            if (completion)
                completion(false);
            return;
        }
        ProjectDocument& project = *guarded;
        project.setCurrentTimeline(name);
        QStringList names = project.timelineFiles();
        names.append(name);
        sortNames(names);
        project.setTimelineFiles(names);
        project.timeline()->removeAll();
        postTimelineFilesChanged(project);
        project.refreshTimeline(false);
        project.saveDocument();
        if (completion)
            completion(true);
    };

    // The current timeline is written first: emptying it for the new one would otherwise lose its unsaved edits.
    if (project.fileUrl().isEmpty() || !project.shouldSave()) {
        create();
        return;
    }
    project.saveDocument([create, completion](const std::optional<Error>& error) {
        if (error) {
            if (completion)
                completion(false);
            return;
        }
        create();
    });
}

// ---------------------------------------------------------------- switch

void TimelineFiles::loadTimeline(ProjectDocument& project, const QString& name, bool checkVersion, bool skipSaving,
    std::function<void(bool loaded)> completion, std::optional<TimelineJsonContents> parsed)
{
    const bool wasSaving = project.shouldSave();
    QPointer<ProjectDocument> guarded(&project);
    auto finish = [guarded, wasSaving, completion](bool ok) {
        if (completion)
            completion(ok);
        if (!guarded || !wasSaving)
            return;
        guarded->setShouldSave(true);
        if (ok)
            guarded->saveDocument();
    };

    if (project.fileUrl().isEmpty()) {
        finish(false);
        return;
    }
    if (skipSaving || !project.shouldSave()) {
        readTimelineFile(project, name, checkVersion, finish, false, std::move(parsed));
        return;
    }
    project.saveTo(project.fileUrl(), project.fileType(), Document::SaveOperation::save,
        [guarded, name, checkVersion, finish](const std::optional<Error>& error) {
            if (!guarded) {
                finish(false);
                return;
            }
            guarded->setShouldSave(false);
            if (error) {
                Functions::runModalAlert(error->localizedDescription(), { okTitle() }, AlertStyle::critical);
                finish(false);
                return;
            }
            readTimelineFile(*guarded, name, checkVersion, finish, false);
        });
}

void TimelineFiles::readTimelineFile(ProjectDocument& project, const QString& name, bool checkVersion,
    std::function<void(bool loaded)> completion, bool restoreSaving, std::optional<TimelineJsonContents> parsed)
{
    const QString package = project.fileUrl();
    const QString path = timelineFilePath(package, name);
    project.setTimelineReadFailure({});
    if (path.isEmpty()) {
        if (restoreSaving)
            project.setShouldSave(true);
        if (completion)
            completion(false);
        return;
    }
    if (parsed) {
        importTimelineDocument(project, name, checkVersion, std::move(*parsed), std::move(completion), restoreSaving);
        return;
    }
    // Reading and parsing a large file takes longer than a frame: it runs on a worker, with the timeline in its
    // loading state meanwhile, so that it is neither drawn, saved nor edited before it is replaced.
    const auto timeline = project.timeline();
    timeline->setImporting(true);
    project.timelineLoadingState().setTimelineIsLoading();
    QPointer<ProjectDocument> guarded(&project);
    startOnThreadPool([package, guarded, timeline, name, checkVersion, completion, restoreSaving] {
        auto document = std::make_shared<Expected<TimelineJsonContents>>(readContents(package, name));
        runOnMain([document, guarded, timeline, name, checkVersion, completion, restoreSaving] {
            timeline->setImporting(false);
            if (!guarded || guarded->timeline() != timeline) {
                if (completion)
                    completion(false);
                return;
            }
            if (!*document) {
                logInternal(QStringLiteral("TimelineFiles"), document->error().localizedDescription());
                // In the words the project's opening uses for its timeline.
                guarded->setTimelineReadFailure(
                    localized("its timeline file “%@” could not be read. %@", "why a timeline file could not be read",
                        QFileInfo(timelineFilePath(guarded->fileUrl(), name)).fileName(),
                        document->error().localizedDescription()));
                guarded->timelineLoadingState().timelineLoadingFinished();
                if (restoreSaving)
                    guarded->setShouldSave(true);
                if (completion)
                    completion(false);
                return;
            }
            importTimelineDocument(*guarded, name, checkVersion, **document, completion, restoreSaving);
        });
    });
}

void TimelineFiles::importTimelineDocument(ProjectDocument& project, const QString& name, bool checkVersion,
    TimelineJsonContents contents, std::function<void(bool loaded)> completion, bool restoreSaving)
{
    // The timeline is emptied by the import itself, once the file has been read: a declined or failed read
    // leaves the current timeline as it was, still matching `currentTimeline`.
    QPointer<ProjectDocument> guarded(&project);
    TimelineJsonReadOptions options;
    options.clean = true;
    options.offset = 0;
    options.isImport = true;
    options.checkVersion = checkVersion;
    // A file that parsed but held entries the reader cannot take says what was left out, once, naming it.
    options.reportLosses = [guarded, name](const TimelineJsonLosses& losses) {
        if (!guarded)
            return;
        const QString file = QFileInfo(TimelineFiles::timelineFilePath(guarded->fileUrl(), name)).fileName();
        QString message = localized("The timeline “%@” of the project “%@” is damaged: %@ in its file “%@” could "
                                    "not be read and were left out.",
            "message when a damaged timeline file was read in part", name, guarded->displayName(), losses.description(),
            file);
        // The next save writes the timeline without what was left out: the file as it is goes beside it first. The
        // saves are held while the timeline loads, so none comes before.
        if (!guarded->isReadOnly()) {
            const QString package = guarded->fileUrl();
            const Expected<QByteArray> bytes = TimelineFiles::readBytes(package, name);
            const Expected<QString> copy = bytes
                ? DamagedFileCopy::keep(package, name, *bytes, TimelineJsonFile::maximumFileSize)
                : Expected<QString>(bytes.error());
            if (copy) {
                message += QLatin1Char(' ')
                    + localized("The file as it was is kept in the project as “%@”.",
                        "where the copy of a damaged timeline file is kept", *copy);
            } else {
                logInternal(QStringLiteral("TimelineFiles"),
                    QStringLiteral("No copy of the damaged %1 was kept: %2")
                        .arg(file, copy.error().localizedDescription()));
                message += QLatin1Char(' ')
                    + localized("No copy of the file as it was could be kept: %@.",
                        "a damaged timeline file could not be copied", copy.error().localizedDescription());
            }
        }
        showMessage(*guarded, message);
    };
    TimelineJsonFile::importData(
        project.timeline(), std::move(contents), options, [guarded, name, completion, restoreSaving](bool finished) {
            if (!guarded) {
                if (completion)
                    completion(false);
                return;
            }
            if (!finished) {
                if (restoreSaving)
                    guarded->setShouldSave(true);
                if (completion)
                    completion(false);
                return;
            }
            guarded->refreshTimeline(false);
            guarded->setCurrentTimeline(name);
            postTimelineFilesChanged(*guarded);
            if (completion)
                completion(true);
        });
}

// ---------------------------------------------------------------- rename

void TimelineFiles::renameTimeline(
    ProjectDocument& project, const std::optional<QString>& typedName, const QString& oldName)
{
    if (!typedName || *typedName == oldName)
        return;
    const QString newName = safeName(*typedName);
    if (newName.isEmpty() || newName == oldName)
        return;
    if (containsIgnoringCase(project.timelineFiles(), newName, oldName)) {
        showMessage(project, localized("There is already a timeline with this name.", "change timeline name"));
        return;
    }
    const QString oldPath = timelineFilePath(project.fileUrl(), oldName);
    if (oldPath.isEmpty() || !QFileInfo(oldPath).isFile())
        return;
    // QFile::rename never replaces an existing file.
    if (!QFile::rename(oldPath, timelineFilePath(project.fileUrl(), newName))) {
        showMessage(project, localized("Error renaming the timeline.", "change timeline name"));
        return;
    }
    QStringList names;
    for (const QString& entry : project.timelineFiles()) {
        if (entry != oldName)
            names.append(entry);
    }
    names.append(newName);
    sortNames(names);
    project.setTimelineFiles(names);
    if (project.currentTimeline() == oldName)
        project.setCurrentTimeline(newName);
    postTimelineFilesChanged(project);
}

// ---------------------------------------------------------------- remove

void TimelineFiles::confirmRemoveTimeline(ProjectDocument& project, const QString& name)
{
    if (project.timelineFiles().size() > 1) {
        project.setInsane(0);
        QPointer<ProjectDocument> guarded(&project);
        Functions::confirmAsync(localized("Do you want to remove the timeline %@ from this project? This can not be "
                                          "undone!",
                                    "remove timeline", name),
            project.windowForSheet(), [guarded, name](bool yes) {
                if (guarded)
                    removeTimeline(*guarded, yes, name);
            });
        return;
    }
    showMessage(project,
        project.insane() > 1
            ? EasterEgg::randomInsanity()
            : localized(
                "There is only 1 timeline left in this project. You can not remove this timeline.", "remove timeline"));
    project.setInsane(project.insane() + 1);
}

void TimelineFiles::removeTimeline(ProjectDocument& project, bool confirmed, const QString& name)
{
    if (!confirmed || project.fileUrl().isEmpty())
        return;
    const QString path = timelineFilePath(project.fileUrl(), name);
    const QFileInfo file(path);
    const QString packagePath = QFileInfo(project.fileUrl()).canonicalFilePath();
    // The user's file goes to the Trash, and only when it really lies in the package.
    bool removed = false;
    if (!path.isEmpty() && file.isFile() && !packagePath.isEmpty()
        && QFileInfo(file.canonicalFilePath()).absolutePath() == packagePath) {
        removed = moveToTrash(path);
        if (!removed)
            logInternal(QStringLiteral("TimelineFiles"),
                QStringLiteral("removeTimeline(confirmed:name:) :: the Trash did not take %1; the file stays")
                    .arg(path));
    }
    if (!removed) {
        showMessage(project, localized("Unable to remove the timeline.", "remove timeline"));
        return;
    }

    QStringList names = project.timelineFiles();
    names.removeAll(name);
    project.setTimelineFiles(names);

    if (project.currentTimeline() == name && !names.isEmpty()) {
        // Nothing is written until the next timeline has been read: neither the removed timeline nor a half-read
        // one may land in a file.
        project.setShouldSave(false);
        QPointer<ProjectDocument> guarded(&project);
        loadTimeline(project, names.first(), true, false, [guarded](bool) {
            if (guarded)
                guarded->setShouldSave(true);
        });
    }
    postTimelineFilesChanged(project);
}

// ---------------------------------------------------------------- move or copy

void TimelineFiles::askMoveOrCopySelection(ProjectDocument& project, const QString& target)
{
    const std::shared_ptr<Timeline>& timeline = project.timeline();
    std::vector<std::shared_ptr<GlobalMarker>> markers;
    for (const auto& marker : timeline->globalMarkers()) {
        if (marker->selected)
            markers.push_back(marker);
    }
    const auto highlightCopies = duplicateHighlights(timeline->selectedHighlights());
    const auto markerCopies = copyGlobalMarkers(markers);
    if (highlightCopies.empty() && markerCopies.empty()) {
        showMessage(project,
            localized("There are no highlight and/or global markers selected in the timeline.", "move timeline"));
        return;
    }
    QPointer<ProjectDocument> guarded(&project);
    Functions::showAlertWithButtons(
        localized("Do you want to move or copy the selected items to the new timeline?", "move timeline"),
        { localized("Move", "move timeline"), localized("Copy", "move timeline"),
            localized("Cancel", "move timeline") },
        AlertStyle::informational, project.windowForSheet(),
        [guarded, target, highlightCopies, markerCopies](int answer) {
            if (!guarded)
                return;
            const MoveOrCopy response = answer == ModalResponse::firstButton ? MoveOrCopy::move
                : answer == ModalResponse::secondButton                      ? MoveOrCopy::copy
                                                                             : MoveOrCopy::cancel;
            moveOrCopySelection(*guarded, response, target, highlightCopies, markerCopies);
        });
}

void TimelineFiles::moveOrCopySelection(ProjectDocument& project, MoveOrCopy response, const QString& target,
    const std::vector<std::shared_ptr<Highlight>>& highlightCopies,
    const std::vector<std::shared_ptr<GlobalMarker>>& markerCopies)
{
    if (response == MoveOrCopy::cancel)
        return;
    // The rows the copies came from, kept alive while the target loads (a moved row leaves the timeline).
    std::vector<std::shared_ptr<Row>> sourceRows;
    for (const auto& copy : highlightCopies)
        sourceRows.push_back(copy->row());
    if (response == MoveOrCopy::move)
        project.timeline()->removeSelected(true);

    QPointer<ProjectDocument> guarded(&project);
    loadTimeline(
        project, target, true, false, [guarded, response, highlightCopies, markerCopies, sourceRows](bool loaded) {
            if (!guarded)
                return;
            if (loaded) {
                postTimelineFilesChanged(*guarded);
                insertCopies(*guarded, highlightCopies, markerCopies);
            } else if (response == MoveOrCopy::move) {
                insertCopies(*guarded, highlightCopies, markerCopies);
            }
            (void)sourceRows;
        });
}

std::vector<std::shared_ptr<Highlight>> TimelineFiles::duplicateHighlights(
    const std::vector<std::shared_ptr<Highlight>>& highlights)
{
    std::vector<std::shared_ptr<Highlight>> copies;
    copies.reserve(highlights.size());
    for (const auto& highlight : highlights)
        copies.push_back(highlight->duplicate());
    return copies;
}

std::vector<std::shared_ptr<GlobalMarker>> TimelineFiles::copyGlobalMarkers(
    const std::vector<std::shared_ptr<GlobalMarker>>& markers)
{
    std::vector<std::shared_ptr<GlobalMarker>> copies;
    copies.reserve(markers.size());
    for (const auto& marker : markers) {
        auto copy = std::make_shared<GlobalMarker>(marker->name, marker->time, marker->timeline);
        copy->isVisible = true;
        copy->selected = false;
        copies.push_back(std::move(copy));
    }
    return copies;
}
