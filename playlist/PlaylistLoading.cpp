// Loading a playlist record: the name, the newer-version question, the items built off the main thread and the
// checks once they are in.
#include "playlist/Playlist.h"

#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "playlist/PlaylistHighlight.h"
#include "services/Functions.h"
#include "services/SystemInformation.h"
#include "services/VersionNumber.h"
#include "video/MainVideo.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>

namespace {

// The stored "version" → "application" → "version" text; none when any level is missing or of another type.
std::optional<QString> storedApplicationVersion(const QJsonObject& record)
{
    const QJsonValue version = record.value(QLatin1String("version"));
    if (!version.isObject())
        return std::nullopt;
    const QJsonValue application = version.toObject().value(QLatin1String("application"));
    if (!application.isObject())
        return std::nullopt;
    const QJsonValue text = application.toObject().value(QLatin1String("version"));
    return text.isString() ? std::optional<QString>(text.toString()) : std::nullopt;
}

// Every "type" in the compact record counts: one per item record, more for nested records that carry the word.
double estimatedItemCount(const QJsonObject& record)
{
    const QByteArray json = QJsonDocument(record).toJson(QJsonDocument::Compact);
    return double(json.count("type"));
}

bool loadStopped(const Playlist& playlist, PlaylistProjectHost* project, PlaylistDocumentHost* standalone)
{
    return playlist.cleanupCalled || (project && project->isClosing()) || (standalone && standalone->isClosing());
}

// The items of the record's entries, in file order; stops when the load does (`interrupted`). Progress goes to a
// stand-alone document. (Slices built side by side were slower here: the items share their playlist and hosts.)
Playlist::ItemList buildEntries(const QJsonArray& list, double total, const std::shared_ptr<Playlist>& playlist,
    PlaylistProjectHost* project, PlaylistDocumentHost* standalone, bool& interrupted)
{
    Playlist::ItemList items;
    items.reserve(std::size_t(list.size()));
    int counter = 0;
    int lastPercent = -1;
    const auto progress = [&] {
        if (!standalone)
            return;
        const int percent = int(++counter / total * 100);
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        runOnMain([weak = std::weak_ptr<Playlist>(playlist), percent] {
            auto loading = weak.lock();
            if (loading && !loading->cleanupCalled && loading->playlistDocument())
                loading->playlistDocument()->setLoadingProgress(percent);
        });
    };
    for (const QJsonValue& entry : list) {
        if (loadStopped(*playlist, project, standalone)) {
            interrupted = true;
            break;
        }
        if (!entry.isObject())
            continue;
        auto item = PlaylistHighlight::importJSON(entry.toObject(), standalone, project, playlist, progress);
        if (!item)
            continue;
        items.push_back(std::move(item));
        progress();
    }
    return items;
}

} // namespace

void Playlist::loadForProjectOpen(
    const QJsonObject& record, const std::shared_ptr<Playlist>& playlist, LoadCompletion completion)
{
    load(record, playlist, false, false, false, std::move(completion));
}

void Playlist::loadForImport(const QJsonObject& record, const std::shared_ptr<Playlist>& playlist, LoadCompletion completion)
{
    load(record, playlist, true, true, true, std::move(completion));
}

void Playlist::loadForPlaylistDocument(
    const QJsonObject& record, const std::shared_ptr<Playlist>& playlist, LoadCompletion completion)
{
    load(record, playlist, false, true, true, std::move(completion));
}

void Playlist::loadForCombineProjects(
    const QJsonObject& record, const std::shared_ptr<Playlist>& playlist, LoadCompletion completion)
{
    load(record, playlist, false, true, false, std::move(completion));
}

void Playlist::waitForLoad() const
{
    if (m_load.valid())
        m_load.wait();
}

void Playlist::afterLoading(std::function<void()> work)
{
    if (!work)
        return;
    if (m_loading)
        m_afterLoading.push_back(std::move(work));
    else
        work();
}

void Playlist::load(const QJsonObject& record, const std::shared_ptr<Playlist>& playlist, bool checkTimes,
    bool checkVersion, bool failureCompletes, LoadCompletion completion)
{
    const auto fail = [&] {
        if (failureCompletes && completion)
            completion(false);
    };
    const QJsonValue name = record.value(QLatin1String("name"));
    if (!playlist || !name.isString()) {
        fail();
        return;
    }
    if (checkVersion) {
        if (const auto stored = storedApplicationVersion(record);
            stored && VersionNumber::fromText(appVersionString()) < VersionNumber::fromText(*stored)) {
            const bool agreed = Functions::confirm(localized(
                "This playlist was build in a newer version of Qorl. Please update your Qorl to make sure that the "
                "playlist will work as expected. Do you want to open it anyway?",
                "load playlist"));
            if (!agreed) {
                fail();
                return;
            }
        }
    }
    playlist->shouldSave = false;
    playlist->shouldCleanup = false;
    playlist->setName(name.toString());
    startBuilding(playlist, checkTimes, std::move(completion), [record] { return std::optional<QJsonObject>(record); });
}

void Playlist::loadFileForProjectOpen(const QString& path, const std::shared_ptr<Playlist>& playlist,
    LoadCompletion completion)
{
    if (!playlist)
        return;
    playlist->shouldSave = false;
    playlist->shouldCleanup = false;
    startBuilding(playlist, false, std::move(completion), [path]() -> std::optional<QJsonObject> {
        QFile file(path);
        if (file.size() > maximumFileSize || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()
            || !document.object().value(QLatin1String("name")).isString())
            return std::nullopt;
        return document.object();
    });
}

void Playlist::startBuilding(const std::shared_ptr<Playlist>& playlist, bool checkTimes, LoadCompletion completion,
    std::function<std::optional<QJsonObject>()> readRecord)
{
    auto* project = playlist->document();
    auto* standalone = playlist->playlistDocument();
    if (standalone)
        standalone->startLoadingUI();

    // The worker reads and builds a tree nobody else sees yet; the main thread takes it over whole, runs the checks
    // and completes. A close in between (the clean-up, or a closing owner) stops the builder and drops the
    // completion.
    auto finished = std::make_shared<std::promise<void>>();
    playlist->m_load = finished->get_future().share();
    playlist->m_loading = true;
    auto build = [playlist, project, standalone, readRecord = std::move(readRecord), checkTimes, finished,
                     completion = std::move(completion)]() mutable {
        ItemList items;
        bool interrupted = false;
        const std::optional<QJsonObject> record = readRecord();
        const QJsonValue entries = record ? record->value(QLatin1String("highlights")) : QJsonValue();
        if (entries.isArray()) {
            const QJsonArray list = entries.toArray();
            // Only a stand-alone document shows the progress; the estimate costs a second serialisation.
            double total = standalone ? estimatedItemCount(*record) : 0;
            if (total <= 0)
                total = double(list.size());
            items = buildEntries(list, total, playlist, project, standalone, interrupted);
        }
        std::optional<QString> name;
        if (record)
            name = record->value(QLatin1String("name")).toString();
        // The last reference may be this one: the playlist goes on the main thread.
        runOnMain([playlist = std::move(playlist), items = std::move(items), name, interrupted, checkTimes,
                      completion = std::move(completion)]() mutable {
            playlist->finishLoading(std::move(items), name, interrupted, checkTimes, completion);
        });
        finished->set_value();
    };
    QThreadPool::globalInstance()->start(std::move(build));
}

void Playlist::finishLoading(
    ItemList items, const std::optional<QString>& name, bool interrupted, bool checkTimes, const LoadCompletion& completion)
{
    auto* project = document();
    auto* standalone = playlistDocument();
    m_loading = false;
    std::vector<std::function<void()>> waiting = std::exchange(m_afterLoading, {});
    if (interrupted || loadStopped(*this, project, standalone))
        return;
    if (!name) {
        if (completion)
            completion(false);
        return;
    }
    if (*name != m_name)
        setName(*name);
    setHighlights(std::move(items));
    if (checkTimes && project) {
        const double length = project->mainVideo() ? project->mainVideo()->maxVideoTime() : 0;
        // Items of a file being imported: their removal is part of the import, not an edit to undo.
        auto* manager = undoManager();
        if (manager)
            manager->disableUndoRegistration();
        bool outside = false;
        for (const auto& item : ItemList(m_highlights))
            outside = item->removeIfOutsideVideo(length) || outside;
        if (manager)
            manager->enableUndoRegistration();
        if (outside) {
            Functions::runModalAlert(
                localized("Not all highlights in the playlist could be imported due to time issues. Make sure that "
                          "the playlist matches the total movie duration!",
                    "the playlist file had highlights that are after the end time of the current projects main "
                    "video."),
                { localized("Ok", "default ok button") }, AlertStyle::warning);
        } else {
            shouldCleanup = true;
        }
    }
    shouldSave = true;
    if (standalone)
        standalone->finishLoadingUI();
    if (completion)
        completion(true);
    for (const auto& work : waiting)
        work();
}
