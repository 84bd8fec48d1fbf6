// Loading a playlist record: the name, the newer-version question, the items built off the main thread and the
// checks once they are in.
#include "playlist/Playlist.h"

#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/ThreadPoolWork.h"
#include "platform/UndoManager.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "services/DamagedFileCopy.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PackageFiles.h"
#include "services/SystemInformation.h"
#include "services/VersionNumber.h"
#include "video/Angles.h"
#include "video/MainVideo.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace {

// The stored "version" → "application" → "version" text; none when any level is missing or of another type.
std::optional<QString> storedApplicationVersion(const QJsonObject& record)
{
    const QJsonValue version = record.value(u"version");
    if (!version.isObject())
        return std::nullopt;
    const QJsonValue application = version.toObject().value(u"application");
    if (!application.isObject())
        return std::nullopt;
    const QJsonValue text = application.toObject().value(u"version");
    return text.isString() ? std::optional<QString>(text.toString()) : std::nullopt;
}

// Every "type" in the compact record counts: one per item record, more for nested records that carry the word.
double estimatedItemCount(const QJsonObject& record)
{
    // The figure only scales the progress, so extra matches merely keep the percentage lower than
    // it could be.
    const QByteArray json = QJsonDocument(record).toJson(QJsonDocument::Compact);
    return double(json.count("type"));
}

// The clips of a stand-alone package whose videos are gone, one entry per clip: its name, ":" and the missing files'
// names; at most `shown` entries, then "...". The count of such clips goes to `missing`.
QString missingStandaloneVideos(const Playlist::ItemList& highlights, int shown, int& missing)
{
    Playlist::ItemList items;
    flattenPlaylistItems(highlights, false, items);
    QStringList entries;
    missing = 0;
    for (const auto& item : items) {
        if (item->type != PlaylistHighlightItemType::Highlight || !item->standaloneAngles)
            continue;
        const auto& angles = *item->standaloneAngles;
        // A clip also counts as missing when it has no videos at all; its entry then shows the
        // name with no files below it.
        if (angles.missingVideos.isEmpty() && !angles.allVideos().empty())
            continue;
        ++missing;
        // One entry more than `shown` is let in, which is how the end of the function knows that
        // something was cut. With `shown` 10 and 12 such clips, 11 entries are built, 10 stay,
        // "..." follows, and `missing` is 12.
        if (entries.size() > shown)
            continue;
        QStringList files;
        for (const QVariant& video : angles.missingVideos) {
            const QVariant name = video.toMap().value(QStringLiteral("filename"));
            files << (name.typeId() == QMetaType::QString ? name.toString()
                                                          : localized("Unknown file", "File that has no name"));
        }
        entries << item->name() + QStringLiteral(":\n") + files.join(QLatin1Char('\n'));
    }
    if (entries.size() > shown) {
        entries = entries.mid(0, shown);
        entries << QStringLiteral("...");
    }
    return entries.join(QStringLiteral("\n\n"));
}

// True once the playlist was cleaned up or its owner is closing; either host may be null. The
// worker asks before each entry, and finishLoading asks again because a close can come between the
// two.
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
        // Only a changed percentage is sent to the main thread. With a total of 200, the first
        // call gives 0, the second and third both give 1, and the third sends nothing.
        const int percent = int(++counter / total * 100);
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        // The weak reference keeps a queued update from prolonging the playlist's life, and the
        // state is checked again because a clean-up may have happened before the update runs.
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
        if (!entry.isObject()) {
            // An entry that is no object has no name to report, so only the count of lost entries
            // grows.
            playlist->noteEntryLeftOut({});
            continue;
        }
        auto item = PlaylistHighlight::importJSON(entry.toObject(), standalone, project, playlist, progress);
        if (!item)
            continue;
        items.push_back(std::move(item));
        progress();
    }
    return items;
}

// Adds the entries of `list` and of their groups to `items`; false once the item or depth limit is passed.
bool countPlaylistEntries(const QJsonArray& list, int depth, qsizetype& items, bool& tooDeep)
{
    // The top-level list is depth 1, so a list at exactly `maximumGroupDepth` is still accepted.
    // Testing before the loop also bounds this function's own recursion.
    if (depth > Playlist::maximumGroupDepth) {
        tooDeep = true;
        return false;
    }
    for (const QJsonValueConstRef entry : list) {
        // `items` is shared by all levels, so the limit holds for the whole tree and not for each
        // group. Exactly `maximumItemCount` entries pass.
        if (++items > Playlist::maximumItemCount)
            return false;
        if (!entry.isObject())
            continue;
        const QJsonValue children = entry.toObject().value(u"children");
        if (children.isArray() && !countPlaylistEntries(children.toArray(), depth + 1, items, tooDeep))
            return false;
    }
    return true;
}

// A project's playlist file as a record, with its bytes: none when it does not read, is no object or has no text
// "name".
std::optional<Playlist::ReadRecord> readPlaylistRecordFile(const QString& path)
{
    const auto bytes = PackageFiles::read(path, PackageFiles::packageOfEntry(path), Playlist::maximumFileSize);
    if (!bytes) {
        // A file that does not exist is an ordinary outcome and goes unlogged; other read failures
        // are logged, and both return none.
        if (bytes.error().kind != PackageFiles::Failure::Kind::missing)
            logInternal(QStringLiteral("Playlist"), bytes.error().message);
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !document.object().value(u"name").isString())
        return std::nullopt;
    // The raw bytes travel with the parsed record so that tellEntriesLeftOut can keep a copy of
    // the file exactly as it was read.
    return Playlist::ReadRecord { document.object(), { path, *bytes } };
}

} // namespace

// Returns none when the record is within the limits or has no "highlights" array, otherwise a
// phrase that completes a log message. startBuilding asks this before it builds the first item, so
// an excessive record creates none.
std::optional<QString> Playlist::countsBeyondLimits(const QJsonObject& record)
{
    const QJsonValue entries = record.value(u"highlights");
    qsizetype items = 0;
    bool tooDeep = false;
    // Both limits make the count return false; `tooDeep` tells which one was hit.
    if (!entries.isArray() || countPlaylistEntries(entries.toArray(), 1, items, tooDeep))
        return std::nullopt;
    if (tooDeep)
        return QStringLiteral("its groups are nested deeper than %1 levels").arg(maximumGroupDepth);
    return QStringLiteral("it holds more than %1 items").arg(maximumItemCount);
}

// Asks nothing about versions and checks no times. If load refuses the record before building
// starts, the completion is not called.
void Playlist::loadForProjectOpen(
    const QJsonObject& record, const std::shared_ptr<Playlist>& playlist, LoadCompletion completion)
{
    load(record, playlist, false, false, false, std::move(completion));
}

// The only entry point that checks times, because imported clips may lie beyond the end of this
// project's main video.
void Playlist::loadForImport(const QJsonObject& record, const std::shared_ptr<Playlist>& playlist, LoadCompletion completion)
{
    load(record, playlist, true, true, true, std::move(completion));
}

// `stored` carries the file's path and bytes, which lets a damaged playlist be copied aside before
// a later save replaces it.
void Playlist::loadForPlaylistDocument(
    const QJsonObject& record, const std::shared_ptr<Playlist>& playlist, LoadCompletion completion, StoredFile stored)
{
    load(record, playlist, false, true, true, std::move(completion), std::move(stored));
}

void Playlist::loadForCombineProjects(
    const QJsonObject& record, const std::shared_ptr<Playlist>& playlist, LoadCompletion completion)
{
    load(record, playlist, false, true, true, std::move(completion));
}

// The future is fulfilled by the worker after its call to runOnMain, not by finishLoading. Work
// that needs the finished list belongs in afterLoading.
void Playlist::waitForLoad() const
{
    if (m_load.valid())
        m_load.wait();
}

// Runs the work at once when no load is under way, otherwise queues it for the end of
// finishLoading. Queued work is discarded when that load is interrupted or yields no record.
void Playlist::afterLoading(std::function<void()> work)
{
    if (!work)
        return;
    if (m_loading)
        m_afterLoading.push_back(std::move(work));
    else
        work();
}

// Validates the record and asks about a newer version on the calling thread, before anything in
// the playlist changes. `failureCompletes` governs only refusals made here; once building has
// started, finishLoading reports an unreadable record to the completion whatever this flag says.
void Playlist::load(const QJsonObject& record, const std::shared_ptr<Playlist>& playlist, bool checkTimes,
    bool checkVersion, bool failureCompletes, LoadCompletion completion, StoredFile stored)
{
    const auto fail = [&] {
        if (failureCompletes && completion)
            completion(false);
    };
    const QJsonValue name = record.value(u"name");
    if (!playlist || !name.isString()) {
        fail();
        return;
    }
    if (checkVersion) {
        // Only a stored version strictly newer than the running one raises the question; an equal,
        // older or absent version goes straight on.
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
    // Saving stays off until finishLoading succeeds, so a half-loaded or refused playlist is not
    // marked for saving over its file.
    playlist->shouldSave = false;
    playlist->shouldCleanup = false;
    playlist->setName(name.toString());
    // The record is already in memory, so the reader handed to the worker just returns its copy.
    startBuilding(playlist, checkTimes, std::move(completion),
        [read = ReadRecord { record, std::move(stored) }] { return std::optional<ReadRecord>(read); });
}

// A hidden sibling of the file: "/p/a.json" gives "/p/.a.json.kept". Staying in the same folder
// lets a plain rename put it back.
QString Playlist::keptCopyPath(const QString& path)
{
    const QFileInfo file(path);
    return file.absolutePath() + QStringLiteral("/.") + file.fileName() + QStringLiteral(".kept");
}

// Loads a playlist from its own file and makes sure it is no newer than the package that refers to
// it. With the package at save 7, a file of save 7 or less is taken as it is; a file of save 8
// gives way to its kept copy if that is of save 7 or less, and otherwise is set aside and the load
// fails.
void Playlist::loadFileForProjectOpen(const QString& path, const std::shared_ptr<Playlist>& playlist,
    LoadCompletion completion, std::optional<qint64> packageGeneration)
{
    if (!playlist)
        return;
    playlist->shouldSave = false;
    playlist->shouldCleanup = false;
    startBuilding(playlist, false, std::move(completion), [path, packageGeneration]() -> std::optional<ReadRecord> {
        auto record = readPlaylistRecordFile(path);
        // A missing or non-numeric generation reads as 0, so a file without one passes as old
        // enough for a package generation of 0 or more.
        const auto generation = [](const ReadRecord& stored) {
            return stored.record.value(QLatin1String(generationKey)).toInteger(0);
        };
        // Without a package generation there is nothing to compare with, and the record is used as
        // read.
        if (!record || !packageGeneration || generation(*record) <= *packageGeneration)
            return record;
        const QString kept = keptCopyPath(path);
        const auto previous = readPlaylistRecordFile(kept);
        const QString what = QStringLiteral("Playlist %1 of save %2 is newer than its package (save %3): ")
                                 .arg(path)
                                 .arg(generation(*record))
                                 .arg(*packageGeneration);
        if (previous && generation(*previous) <= *packageGeneration) {
            // On POSIX systems std::rename replaces the existing file in one step, where
            // QFile::rename refuses an existing target. If it fails, the kept record is still the
            // one loaded.
            if (std::rename(QFile::encodeName(kept).constData(), QFile::encodeName(path).constData()) != 0)
                logInternal(QStringLiteral("Playlist"), what + QStringLiteral("its kept copy is read but stays aside"));
            else
                logInternal(QStringLiteral("Playlist"), what + QStringLiteral("rolled back to its kept copy"));
            // What the next save rewrites is the file at `path`.
            return ReadRecord { previous->record, { path, previous->stored.bytes } };
        }
        const QFileInfo file(path);
        // The newer file is renamed, not deleted, so its content stays beside the package under a
        // hidden name.
        const QString aside = file.absolutePath() + QStringLiteral("/.") + file.fileName() + QStringLiteral(".ahead");
        std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData());
        logInternal(QStringLiteral("Playlist"), what + QStringLiteral("no copy of that save is kept; set aside"));
        return std::nullopt;
    });
}

// Common path of every load: resets the bookkeeping, then runs `readRecord` and the item building
// on the thread pool and ends in finishLoading on the main thread. The flags, the future and the
// counters are set before the worker starts, so a waitForLoad or afterLoading right after this
// call already sees the load.
void Playlist::startBuilding(const std::shared_ptr<Playlist>& playlist, bool checkTimes, LoadCompletion completion,
    std::function<std::optional<ReadRecord>()> readRecord)
{
    auto* project = playlist->document();
    auto* standalone = playlist->playlistDocument();
    if (standalone)
        standalone->startLoadingUI();

    // The worker reads and builds a tree nobody else sees yet; the main thread takes it over whole, runs the checks
    // and completes. A close in between (the clean-up, or a closing owner) stops the builder and drops the
    // completion.
    {
        // The worker adds to these through noteEntryLeftOut, hence the lock. Clearing them keeps
        // an earlier load's losses out of this one's message.
        const std::lock_guard lock(playlist->m_leftOutLock);
        playlist->m_entriesLeftOut = 0;
        playlist->m_leftOutNames.clear();
    }
    // A promise can only be moved; sharing it keeps it from making the closure uncopyable.
    auto finished = std::make_shared<std::promise<void>>();
    playlist->m_load = finished->get_future().share();
    playlist->m_loading = true;
    auto build = [playlist, project, standalone, readRecord = std::move(readRecord), checkTimes, finished,
                     completion = std::move(completion)]() mutable {
        ItemList items;
        bool interrupted = false;
        std::optional<ReadRecord> read = readRecord();
        if (read) {
            if (const auto beyond = countsBeyondLimits(read->record)) {
                logInternal(QStringLiteral("Playlist"), QStringLiteral("Playlist not read: ") + *beyond);
                // Dropping the record leaves `name` unset below, which finishLoading takes as a
                // failed load.
                read.reset();
            }
        }
        const QJsonObject* record = read ? &read->record : nullptr;
        const QJsonValue entries = record ? record->value(u"highlights") : QJsonValue();
        // A record without a "highlights" array is no failure: it loads as an empty playlist.
        if (entries.isArray()) {
            const QJsonArray list = entries.toArray();
            // Only a stand-alone document shows the progress; the estimate costs a second serialisation.
            double total = standalone ? estimatedItemCount(*record) : 0;
            // Guards the division in the progress, which would otherwise divide by 0.
            if (total <= 0)
                total = double(list.size());
            items = buildEntries(list, total, playlist, project, standalone, interrupted);
        }
        std::optional<QString> name;
        if (record)
            name = record->value(u"name").toString();
        StoredFile stored = read ? std::move(read->stored) : StoredFile {};
        // The last reference may be this one: the playlist goes on the main thread.
        runOnMain([playlist = std::move(playlist), items = std::move(items), name, interrupted, checkTimes,
                      completion = std::move(completion), stored = std::move(stored)]() mutable {
            playlist->finishLoading(std::move(items), name, interrupted, checkTimes, completion, stored);
        });
        finished->set_value();
    };
    startOnThreadPool(std::move(build));
}

// Takes over the built items, checks them against the video or the files on disk, tells the user
// about losses and then completes. An interrupted load returns before the completion and the
// queued work, and leaves `shouldSave` off.
void Playlist::finishLoading(ItemList items, const std::optional<QString>& name, bool interrupted, bool checkTimes,
    const LoadCompletion& completion, const StoredFile& stored)
{
    auto* project = document();
    auto* standalone = playlistDocument();
    m_loading = false;
    // Emptying the member together with clearing `m_loading` means that work handed to
    // afterLoading from here on runs directly instead of joining a list already taken.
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
    // The items must be in place first, since the time check and the search for missing videos
    // both go through `m_highlights`.
    setHighlights(std::move(items));
    if (checkTimes && project) {
        // Without a main video the length is 0.
        const double length = project->mainVideo() ? project->mainVideo()->maxVideoTime() : 0;
        // Items of a file being imported: their removal is part of the import, not an edit to undo.
        auto* manager = undoManager();
        if (manager)
            manager->disableUndoRegistration();
        bool outside = false;
        // Iterates over a copy because a removal may change `m_highlights`. The call stands left
        // of `||` so that it runs for each item even after one was found outside.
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
            // Set only when nothing was removed; after a removal the flag keeps the false it got
            // when the load began.
            shouldCleanup = true;
        }
    }
    // A project's playlist read from its own file is told as a stand-alone one is; an imported record is not
    // rewritten.
    if (standalone || (project && !stored.path.isEmpty()))
        tellEntriesLeftOut(stored);
    if (standalone) {
        int missing = 0;
        const QString list = missingStandaloneVideos(m_highlights, 10, missing);
        if (missing == 0) {
            // As with the time check, the flag is raised only when nothing is missing.
            shouldCleanup = true;
        } else {
            Functions::runModalAlert(
                localized("There are %@ highlights that have no video files. Unable to repair, please export these "
                          "highlights again or restore from backup.\n\nThe highlights missing are named:\n\n%@",
                    "missing highlights in playlist. tell user about it. args = amount of highlights missing, the "
                    "highlights missing (list of names)",
                    QString::number(missing), list),
                { localized("Ok", "default ok button") }, AlertStyle::critical, 750);
        }
    }
    // Reached only by a load that went through, and set before the completion and the waiting
    // work, so both find the playlist ready to save.
    shouldSave = true;
    if (standalone)
        standalone->finishLoadingUI();
    if (completion)
        completion(true);
    // Queued work runs after the completion, in the order it was handed in.
    for (const auto& work : waiting)
        work();
}

// Callable from the worker while it builds; the count and the names share one lock so that they
// stay consistent.
void Playlist::noteEntryLeftOut(const QString& name)
{
    const std::lock_guard lock(m_leftOutLock);
    ++m_entriesLeftOut;
    // Holds one name beyond `maximumNamesTold`, which later shows that the list was cut. The count
    // keeps growing regardless.
    if (!name.isEmpty() && m_leftOutNames.size() <= maximumNamesTold)
        m_leftOutNames.append(name);
}

void Playlist::tellEntriesLeftOut(const StoredFile& stored)
{
    int count = 0;
    QStringList names;
    {
        const std::lock_guard lock(m_leftOutLock);
        // Taking the values out under the lock resets them, so the same losses are told once, and
        // the lock is free again before the alert opens.
        count = std::exchange(m_entriesLeftOut, 0);
        names = std::exchange(m_leftOutNames, {});
    }
    if (count == 0)
        return;
    const QString items = count == 1
        ? localized("1 item", "what a damaged playlist file lost")
        : localized("%@ items", "what a damaged playlist file lost", QString::number(count));
    QString named;
    if (!names.isEmpty()) {
        // The extra name is dropped for an ellipsis. Entries without a name are in the count only,
        // so 5 items may be told with 3 names.
        if (names.size() > maximumNamesTold) {
            names = names.mid(0, maximumNamesTold);
            names << QStringLiteral("…");
        }
        named = localized(
            " (%@)", "the names of the items a damaged playlist file lost", names.join(QStringLiteral(", ")));
    }
    // A stand-alone document takes precedence over a project; with neither, the file name in the
    // message is empty.
    const QString owner = playlistDocument() ? playlistDocument()->fileUrl() : document() ? document()->fileUrl() : QString();
    QString message = localized("The playlist “%@” is damaged: %@%@ in “%@” could not be read and were left "
                                "out. Their start, end, name or kind is missing or no value of its kind.",
        "message when a damaged playlist file was read in part", m_name, items, named, QFileInfo(owner).fileName());
    // Every later save writes the playlist without them: its file as it was goes beside it first. Saves wait for
    // the load, so none came before.
    if (!stored.path.isEmpty()) {
        const QFileInfo file(stored.path);
        const Expected<QString> copy
            = DamagedFileCopy::keep(file.absolutePath(), file.completeBaseName(), stored.bytes, maximumFileSize);
        // A failed copy is logged but does not stop the message, which tells the user how the copy
        // went either way.
        if (!copy)
            logInternal(QStringLiteral("Playlist"),
                QStringLiteral("No copy of the damaged %1 was kept: %2").arg(stored.path, copy.error().localizedDescription()));
        message += QLatin1Char(' ') + DamagedFileCopy::told(copy);
    }
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::warning);
}
