// Project items into a stand-alone playlist: they go in at once, and every clip's footage is cut from each angle
// of its project into part files in the package's "videos" under a sheet with Cancel; once a project's parts are
// written its items are rebuilt for the package and the playlist saves once.
#include "playlist/ui/StandalonePlaylistViewController.h"

#include "export/AnglesExporter.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectDocument.h"
#include "project/ProjectWindows.h"
#include "services/Functions.h"
#include "video/AngleLayout.h"
#include "video/Angle.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

// One run: its items, one exporter per project, the clips whose parts failed and the sheet.
struct StandalonePlaylistViewController::Creation {
    std::weak_ptr<Playlist> playlist;
    QPointer<PlaylistDocument> document;
    QString package;
    ItemList items;
    ItemList flat;
    std::vector<std::pair<QPointer<ProjectDocument>, std::shared_ptr<AnglesExporter>>> exporters;
    ItemList failed;
    std::shared_ptr<ProjectWindows::ProgressSheet> sheet;
    bool ended = false;
    // The parts are all planned: before that, the reports of the first clips see only part of the total.
    bool started = false;

    float done() const
    {
        float sum = 0;
        for (const auto& each : exporters)
            sum += each.second->exportersDone();
        return sum;
    }
    float total() const
    {
        float sum = 0;
        for (const auto& each : exporters)
            sum += each.second->exportersTotal();
        return sum;
    }
    std::shared_ptr<AnglesExporter> exporterOf(ProjectDocument* project) const
    {
        for (const auto& each : exporters) {
            if (each.first == project)
                return each.second;
        }
        return nullptr;
    }
    void setText(const QString& text) const
    {
        if (sheet)
            sheet->setText(text);
    }
};

namespace {

QString creationText(const char* text)
{
    return localized(text, "standalone playlist");
}

// The names of the files in "videos" that the item's angles use.
QStringList creationVideoNames(const PlaylistHighlight& item)
{
    QStringList names;
    if (item.standaloneAngles) {
        for (const QString& url : item.standaloneAngles->videoURLs())
            names << QFileInfo(url).fileName();
    }
    return names;
}

// The item's layout among its own angles' layouts (the same identity), else their first.
std::shared_ptr<AngleLayout> creationLayoutFor(const PlaylistHighlight& item)
{
    if (!item.standaloneAngles || !item.standaloneAngles->layouts())
        return nullptr;
    const auto& layouts = item.standaloneAngles->layouts();
    if (const auto current = item.angleLayout()) {
        if (auto same = layouts->layout(current->uuid))
            return same;
    }
    return layouts->firstLayout();
}

// How far a project's recording has reached: the latest end of each angle's last video (0 without any).
double creationRecordedEnd(const Angles& angles)
{
    double reached = 0;
    for (const auto& angle : angles.items) {
        if (angle && !angle->videos().empty()) {
            const AngleVideo& last = *angle->videos().back();
            reached = std::max(reached, last.start + last.usedDuration());
        }
    }
    return reached;
}

// A recording project's footage must reach the clip's end; when it seems not to, its files are read again once
// (the recording goes on while the clip was tagged).
bool creationRecordingCovers(ProjectDocument& project, const PlaylistHighlight& item)
{
    const auto angles = project.angles();
    if (!angles)
        return false;
    if (item.end() <= creationRecordedEnd(*angles))
        return true;
    angles->reloadVideoAssets();
    angles->dropCompositions();
    return item.end() <= creationRecordedEnd(*angles);
}

} // namespace

void StandalonePlaylistViewController::insertItemsAt(
    const ItemList& items, const std::shared_ptr<PlaylistHighlight>& target, int index)
{
    const auto list = playlist();
    if (!list)
        return;
    // Inserted at one index, in reverse, they keep their order.
    ItemList inserting = items;
    if (index != -1)
        std::reverse(inserting.begin(), inserting.end());
    for (const auto& item : inserting) {
        if (target)
            target->insertChild(item, index);
        else
            list->addHighlights(item, index, false);
    }
}

int StandalonePlaylistViewController::creationsRunning() const
{
    return int(m_creations.size());
}

bool StandalonePlaylistViewController::createStandalonePlaylist(const ItemList& given, ProjectDocument* source,
    const std::shared_ptr<PlaylistHighlight>& target, int index)
{
    const auto list = playlist();
    PlaylistDocument* document = playlistDocument();
    if (!list || !document || document->fileUrl().isEmpty() || !window())
        return false;
    const QString videos = QDir(document->fileUrl()).filePath(QString::fromLatin1(PlaylistDocument::videosFolderName));
    if (!QDir().mkpath(videos))
        return false;
    ItemList items = given;
    std::erase(items, nullptr);

    list->shouldSave = false;
    list->shouldUpdate = false;
    insertItemsAt(items, target, index);

    auto run = std::make_shared<Creation>();
    run->playlist = list;
    run->document = document;
    run->package = document->fileUrl();
    run->items = items;
    flattenPlaylistItems(items, false, run->flat);

    // One exporter per project of the items; without a source, the items name theirs.
    const auto projectOf = [](const PlaylistHighlight& item) {
        PlaylistProjectHost* host = item.document();
        return host ? qobject_cast<ProjectDocument*>(host->hostObject()) : nullptr;
    };
    if (source) {
        run->exporters.emplace_back(source, AnglesExporter::create(source->angles()));
    } else {
        for (const auto& item : run->flat) {
            ProjectDocument* project = projectOf(*item);
            if (project && !run->exporterOf(project))
                run->exporters.emplace_back(project, AnglesExporter::create(project->angles()));
        }
    }
    const bool anyClip = std::any_of(run->flat.begin(), run->flat.end(),
        [](const auto& item) { return item->type == PlaylistHighlightItemType::Highlight; });
    if (anyClip && run->exporters.empty()) {
        list->shouldSave = true;
        list->shouldUpdate = true;
        return false;
    }

    m_creations.push_back(run);
    if (auto* windows = ProjectWindows::shared()) {
        QPointer<StandalonePlaylistViewController> self(this);
        const std::weak_ptr<Creation> weak = run;
        run->sheet = windows->showProgressSheet(window(), creationText("Creating standalone playlist"),
            creationText("Exporting will begin shortly..."), [self, weak] {
                if (auto held = weak.lock(); held && self)
                    self->finishCreation(held, true);
            });
    }

    // Pictures and title slides need no video: only clips are cut.
    ProjectDocument* previous = source;
    QPointer<StandalonePlaylistViewController> self(this);
    const std::weak_ptr<Creation> weak = run;
    for (const auto& item : run->flat) {
        if (item->type != PlaylistHighlightItemType::Highlight)
            continue;
        ProjectDocument* project = projectOf(*item);
        if (!project)
            project = previous;
        previous = project;
        const auto exporter = run->exporterOf(project);
        if (!exporter)
            continue;
        // Nothing is exported then: the sheet says so and waits for Cancel, which takes the items out.
        if (project && project->captureMode() && !creationRecordingCovers(*project, *item)) {
            run->setText(localized("Error exporting the video", "playlist"));
            return false;
        }
        item->setDocument(project);
        exporter->exportHighlightParts(item, videos,
            [self, weak, item](std::shared_ptr<Angles> angles, VideoExporter::ErrorPointer error, float progress) {
                if (auto held = weak.lock(); held && self)
                    self->partReported(held, item, angles, bool(error), progress);
            });
    }
    run->started = true;
    const float total = run->total();
    if (!anyClip || total == 0) {
        // Nothing to cut (pictures and slides only, or no footage under the clips): the items are ready now.
        partReported(run, nullptr, nullptr, false, 1);
        return true;
    }
    run->setText(localized("Exporting %@ videos", "playlist", QStringLiteral("1/%1").arg(int(total))));
    for (const auto& each : run->exporters)
        each.second->startAll();
    return true;
}

void StandalonePlaylistViewController::partReported(const std::shared_ptr<Creation>& run,
    const std::shared_ptr<PlaylistHighlight>& item, const std::shared_ptr<Angles>& angles, bool failed, float)
{
    if (run->ended) {
        // A part that was already written when the run ended belongs to an item no longer there.
        if (angles && item && run->document)
            run->document->confirmDeletedFiles(creationVideoNames(*item));
        return;
    }
    if (angles && item)
        item->standaloneAngles = angles;
    if (failed && item)
        run->failed.push_back(item);
    if (!run->started)
        return;
    const float total = run->total();
    const float done = run->done();
    if (run->sheet && total > 0) {
        run->sheet->setProgress(done / total);
        run->setText(localized(
            "Exporting %@ videos", "playlist", QStringLiteral("%1/%2").arg(int(std::min(done + 1, total))).arg(int(total))));
    }
    if (done < total)
        return;

    // Every part is in: the items become the package's.
    run->setText(creationText("Finalizing playlist"));
    const auto list = run->playlist.lock();
    PlaylistDocument* document = run->document;
    if (!list || !document) {
        run->ended = true;
        std::erase(m_creations, run);
        if (run->sheet)
            run->sheet->dismiss();
        return;
    }
    for (const auto& each : run->flat) {
        each->setDocument(nullptr);
        each->setPlaylistDocument(document);
        each->setPlaylist(list);
        if (each->type == PlaylistHighlightItemType::Image) {
            each->copyImagesFolder(run->package);
        } else if (each->type == PlaylistHighlightItemType::Highlight && each->standaloneAngles) {
            each->standaloneAngles->delegate = document->anglesDelegate();
            each->standaloneAngles->generateLayouts(true);
            if (const auto layout = creationLayoutFor(*each))
                each->setAngleLayout(layout);
        }
    }
    // A clip that no footage covers would be an item without video: it counts as failed.
    for (const auto& each : run->flat) {
        if (each->type == PlaylistHighlightItemType::Highlight
            && (!each->standaloneAngles || each->standaloneAngles->allVideos().empty())
            && std::find(run->failed.begin(), run->failed.end(), each) == run->failed.end())
            run->failed.push_back(each);
    }
    if (!run->failed.empty()) {
        finishCreation(run, false);
        list->scheduleSave(true);
        return;
    }
    run->ended = true;
    std::erase(m_creations, run);
    list->shouldSave = true;
    list->shouldUpdate = true;
    list->scheduleSave(true);
    list->updateReport();
    if (run->sheet)
        run->sheet->dismiss();
    update();
}

void StandalonePlaylistViewController::finishCreation(const std::shared_ptr<Creation>& run, bool cancelled)
{
    if (run->ended)
        return;
    run->ended = true;
    std::erase(m_creations, run);
    if (cancelled) {
        for (const auto& each : run->exporters)
            each.second->cancelAll();
    } else if (!run->failed.empty()) {
        // An item whose several parts failed counts once.
        ItemList unique;
        for (const auto& item : run->failed) {
            if (std::find(unique.begin(), unique.end(), item) == unique.end())
                unique.push_back(item);
        }
        run->failed = unique;
        Functions::runModalAlert(localized("We had %@ errors creating the playlist highlights. Please try again and make "
                                           "sure the original files are available.",
                                     "playlist create", QString::number(run->failed.size())),
            { localized("Ok", "default ok button") }, AlertStyle::informational);
    }
    const ItemList removing = cancelled ? run->items : run->failed;
    QStringList files;
    for (const auto& item : removing) {
        ItemList within;
        flattenPlaylistItems({ item }, false, within);
        for (const auto& each : within)
            files << creationVideoNames(*each);
        item->removeFromParent();
    }
    // The parts already written go at the clean-up, with the other files of removed items.
    if (run->document && !files.isEmpty())
        run->document->confirmDeletedFiles(files);
    if (const auto list = run->playlist.lock()) {
        list->shouldSave = true;
        list->shouldUpdate = true;
    }
    if (run->sheet)
        run->sheet->dismiss();
    update();
}
