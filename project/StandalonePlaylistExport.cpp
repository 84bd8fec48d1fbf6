// A project playlist as a stand-alone playlist package: the items copied with their pictures, every highlight's
// footage cut per angle into part files, "playlist.json" and "playlist.plist". The package is built in a hidden
// folder beside the target and takes the target's name only when complete, so a cancelled or failed export leaves
// nothing behind; the project's playlist itself is never changed.
#include "project/ProjectDocument.h"

#include "export/AnglesExporter.h"
#include "platform/AlertStyle.h"
#include "platform/AtomicFile.h"
#include "platform/Localized.h"
#include "platform/PropertyList.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "playlist/PlaylistPackageSettings.h"
#include "playlist/PlaylistPictureWrites.h"
#include "project/PackagePlacement.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectWindows.h"
#include "services/AngleLayoutPreset.h"
#include "services/CoreDataController.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "video/AngleLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>

#include <functional>
#include <set>

namespace {

QString exportText(const char* text)
{
    return localized(text, "export playlist");
}

void showStandaloneAlert(const QString& message)
{
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::critical);
}

// One export, shared by its steps until it has ended.
struct StandaloneExport {
    QPointer<ProjectDocument> project;
    std::shared_ptr<Playlist> copy;
    std::shared_ptr<AnglesExporter> exporter;
    std::vector<AngleLayoutPreset> storedLayouts;
    std::set<QUuid> layoutsLookedUp;
    int failures = 0;
    std::shared_ptr<ProjectWindows::ProgressSheet> sheet;
    QString target;
    QString building;
    ProjectDocument::StandaloneCompletion completion;
    bool ended = false;

    void setText(const QString& text) const
    {
        if (sheet)
            sheet->setText(text);
    }

    // The end without a package: the folder being built goes; a late part report finds the export ended.
    void discard(bool report)
    {
        if (ended)
            return;
        ended = true;
        if (sheet)
            sheet->dismiss();
        if (completion)
            completion(false, std::nullopt);
        // The folder goes once the exporter says its parts, which stop on their own threads, write no more.
        const QString folder = building;
        const auto remove = [folder, report] {
            QDir(folder).removeRecursively();
            if (QFileInfo::exists(folder))
                showStandaloneAlert(localized(
                    "The partly written standalone playlist could not be removed: %@", "export playlist", folder));
            else if (report)
                showStandaloneAlert(exportText("Error creating the standalone playlist."));
        };
        if (const auto stopping = std::exchange(exporter, nullptr))
            stopping->cancelAll([stopping, remove] { remove(); });
        else
            remove();
    }

    void finalize()
    {
        if (ended)
            return;
        setText(exportText("Finalizing playlist"));
        const QByteArray record = QJsonDocument(copy->jsonRecord(false)).toJson(QJsonDocument::Compact);
        if (AtomicFile::write(QDir(building).filePath(QString::fromLatin1(PlaylistDocument::recordFileName)), record)) {
            discard(true);
            return;
        }
        const QVariantMap settings = PlaylistPackageSettings::forSave({}, storedLayouts);
        if (PropertyList::writeFile(QDir(building).filePath(QString::fromLatin1(PlaylistPackageSettings::fileName)),
                settings)) {
            discard(true);
            return;
        }
        // Pictures still being written land in the package before it takes the target's name.
        PlaylistPictureWrites::shared().waitForPending(building);
        if (!moveIntoPlace()) {
            discard(true);
            return;
        }
        ended = true;
        exporter.reset();
        if (sheet)
            sheet->dismiss();
        if (completion)
            completion(true, failures);
    }

    // The complete package takes the target's name; a package there before goes once the new one is in place.
    bool moveIntoPlace() const { return movePackageIntoPlace(building, target); }

    // A report of the part exports of `item`.
    void partReported(const std::shared_ptr<PlaylistHighlight>& item, const std::shared_ptr<Angles>& angles,
        const VideoExporter::ErrorPointer& error, float progress)
    {
        if (ended || !exporter)
            return;
        if (angles) {
            item->standaloneAngles = angles;
            storeLayoutOf(*item);
            setText(localized("Exporting %@ videos", "export playlist",
                QStringLiteral("%1/%2")
                    .arg(std::min(exporter->exportersDone() + 1, exporter->exportersTotal()))
                    .arg(exporter->exportersTotal())));
        }
        if (error)
            ++failures;
        if (sheet)
            sheet->setProgress(progress);
        if (exporter->exportersTotal() > 0 && exporter->exportersDone() >= exporter->exportersTotal())
            finalize();
    }

    // The stored preset of the item's layout, once per layout; a layout without a preset adds nothing.
    void storeLayoutOf(const PlaylistHighlight& item)
    {
        const auto layout = item.angleLayout();
        if (!layout || !layoutsLookedUp.insert(layout->uuid).second)
            return;
        const auto database = CoreDataController::shared();
        if (!database)
            return;
        const QString text = layout->uuid.toString(QUuid::WithoutBraces);
        auto found = database->fetch<AngleLayoutPreset>(QStringLiteral("uuid"), text.toUpper());
        if (found && found->empty())
            found = database->fetch<AngleLayoutPreset>(QStringLiteral("uuid"), text);
        if (found && !found->empty())
            storedLayouts.push_back(found->front());
    }
};

} // namespace

void ProjectDocument::exportStandalonePlaylist(const std::shared_ptr<Playlist>& playlist,
    const std::optional<QString>& location, QWidget* window, StandaloneCompletion completion)
{
    if (!playlist)
        return;
    if (location) {
        createStandalonePlaylist(*location, playlist, window, std::move(completion));
        return;
    }
    auto* windows = ProjectWindows::shared();
    if (!windows)
        return;
    windows->runPlaylistSavePanel(exportText("Choose the location to save the standalone playlist file."),
        playlist->name(), QString::fromLatin1(PlaylistDocument::packageExtension),
        [document = QPointer<ProjectDocument>(this), playlist, completion](std::optional<QString> path) {
            // The sheet goes on the project's window: a window given may be gone once the panel answers.
            if (document && path)
                document->createStandalonePlaylist(*path, playlist, nullptr, completion);
        });
}

void ProjectDocument::createStandalonePlaylist(const QString& target, const std::shared_ptr<Playlist>& playlist,
    QWidget* window, StandaloneCompletion completion)
{
    const QFileInfo targetInfo(target);
    auto state = std::make_shared<StandaloneExport>();
    state->project = this;
    state->target = targetInfo.absoluteFilePath();
    state->completion = std::move(completion);
    state->building = QDir(targetInfo.absolutePath())
                          .filePath(QStringLiteral(".") + targetInfo.fileName() + QStringLiteral(".partial-")
                              + Functions::randomString(8));
    QDir building(state->building);
    if (!QDir().mkpath(state->building) || !building.mkpath(QString::fromLatin1(PlaylistDocument::videosFolderName))) {
        QDir(state->building).removeRecursively();
        showStandaloneAlert(exportText("There was an error exporting the playlist file as standalone playlist.")
            + QStringLiteral("\n") + targetInfo.absolutePath());
        if (state->completion)
            state->completion(false, std::nullopt);
        return;
    }
    QWidget* sheetWindow = window ? window : windowForSheet();
    auto* windows = ProjectWindows::shared();
    if (!sheetWindow || !windows) {
        building.removeRecursively();
        if (state->completion)
            state->completion(false, std::nullopt);
        return;
    }

    state->copy = Playlist::initCopying(*playlist);
    state->copy->shouldSave = false;
    state->exporter = AnglesExporter::create(angles());
    const QString videos = building.filePath(QString::fromLatin1(PlaylistDocument::videosFolderName));
    PlaylistHighlight::ItemList items;
    flattenPlaylistItems(state->copy->highlights(), false, items);
    QStringList missing;
    for (const auto& item : items) {
        if (!fileUrl().isEmpty()) {
            item->copyStillFrames(fileUrl(), state->building);
            item->copyTitleSlideImages(fileUrl(), state->building);
            item->copyImagesFolder(state->building);
        }
        if (item->type != PlaylistHighlightItemType::Highlight)
            continue;
        const std::weak_ptr<StandaloneExport> weak = state;
        const int parts = state->exporter->exportHighlightParts(item, videos,
            [weak, item](std::shared_ptr<Angles> angles, VideoExporter::ErrorPointer error, float progress) {
                if (auto export_ = weak.lock())
                    export_->partReported(item, angles, error, progress);
            });
        if (parts == 0)
            missing << item->name();
    }
    // Told before the footage is cut; the other items export all the same.
    if (!missing.isEmpty())
        Functions::runModalAlert(localized("The video of these items is missing, they are left out: %@",
                                     "export playlist", missing.join(QStringLiteral(", "))),
            { localized("Ok", "default ok button") }, AlertStyle::warning);

    const std::weak_ptr<StandaloneExport> weak = state;
    state->sheet = windows->showProgressSheet(sheetWindow, exportText("Creating standalone playlist"),
        exportText("Exporting will begin shortly..."), [weak] {
            if (auto export_ = weak.lock())
                export_->discard(false);
        });
    // The parts' reports keep the export alive while they run.
    m_standaloneExports.push_back(state);
    // Let go of on the next turn: the export is still inside its own step when it ends.
    const auto forget = [document = QPointer<ProjectDocument>(this), weak] {
        if (!document)
            return;
        QMetaObject::invokeMethod(
            document.data(),
            [document, weak] {
                if (document)
                    std::erase_if(document->m_standaloneExports,
                        [&](const auto& each) { return each.get() == weak.lock().get(); });
            },
            Qt::QueuedConnection);
    };
    auto finished = state->completion;
    state->completion = [finished, forget](bool success, std::optional<int> failures) {
        if (finished)
            finished(success, failures);
        forget();
    };
    if (state->exporter->exportersTotal() == 0) {
        state->finalize();
        return;
    }
    state->setText(localized(
        "Exporting %@ videos", "export playlist", QStringLiteral("1/%1").arg(state->exporter->exportersTotal())));
    state->exporter->startAll();
}
