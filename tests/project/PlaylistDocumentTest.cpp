/*
 * Drives PlaylistDocument against packages on disk, from opening and saving to Save As, closing,
 * moving and duplicating. A test either writes a package by hand with makePackage or, when it
 * needs playable clips, builds one with createPackage; it then acts on the document and compares
 * the files with the document's state. Results arrive through callbacks and queued writes, so
 * tests wait with waitUntil or waitForWrites before they look at the disk. Both suite names are
 * aliases of one fixture, which gives each test its own folder. Documents placed in `opened` are
 * closed at teardown.
 */
#include "tests/project/PlaylistDocumentSupport.h"

#include "platform/DocumentError.h"
#include "platform/KeyedArchiver.h"
#include "platform/UndoManager.h"
#include "playlist/StoredAngleLayoutPreset.h"
#include "services/HotKeyCoding.h"
#include "tests/common/OtherUser.h"
#include "video/Angles.h"

#include <QJsonArray>

using namespace playlisttest;

namespace {

using PlaylistDocumentPackage = PlaylistDocumentFixture;
using PlaylistDocumentLife = PlaylistDocumentFixture;

// A minimal record that opens without error. The name is required, as the NamelessRecord case
// below shows.
const QByteArray emptyRecord = R"({"name":"Match","highlights":[]})";

// Encodes settings as the bytes of a playlist.plist. The XML form matters to the ArrayPlist case,
// which swaps the text "<dict/>" of an empty map for "<array/>".
QByteArray settingsBytes(const QVariantMap& settings)
{
    return PropertyList::toData(settings, PropertyList::Format::Xml).value();
}

// A package with only playlist.json is complete enough to open. Its first save adds the settings
// file and both media folders, and the save counter goes from absent to 1.
TEST_F(PlaylistDocumentPackage, APackageWithoutSettingsOpensEmptyAndItsFirstSaveWritesVersionOne)
{
    const QString path = makePackage("Match", emptyRecord);
    const auto opened = open(path);
    ASSERT_TRUE(opened.document) << (opened.error ? opened.error->what() : "");
    EXPECT_TRUE(opened.document->settings().isEmpty());
    EXPECT_TRUE(opened.document->storedAngleLayouts().empty());
    EXPECT_EQ(opened.document->playlist()->name(), "Match");
    // Bringing the items in must not count as an edit, or merely looking at a package would mark
    // it as changed.
    EXPECT_FALSE(opened.document->isDocumentEdited());

    save(*opened.document);
    const QVariantMap settings = plist(path);
    EXPECT_EQ(settings.value("fileVersion").toLongLong(), 1);
    EXPECT_FALSE(settings.value("applicationVersion").toString().isEmpty());
    // The layouts are stored as archived bytes even when there are none, so the key is present
    // after any first save of such a package.
    EXPECT_EQ(settings.value("storedAngleLayouts").typeId(), QMetaType::QByteArray);
    EXPECT_TRUE(QFileInfo(QDir(path).filePath("videos")).isDir());
    EXPECT_TRUE(QFileInfo(QDir(path).filePath("images")).isDir());
    const QJsonObject record = QJsonDocument::fromJson(contents(QDir(path).filePath("playlist.json"))).object();
    EXPECT_EQ(record.value("name").toString(), "Match");
    EXPECT_TRUE(record.value("version").isObject());
    EXPECT_FALSE(contents(QDir(path).filePath("playlist.json")).contains('\n')) << "written compactly";
}

// The save counter goes up by one with each save only if the stored value is a real integer.
// Settings keys the document doesn't know must pass through each save unchanged.
TEST_F(PlaylistDocumentPackage, TheSaveCounterGrowsAndUnknownKeysSurvive)
{
    // A plain QVariant conversion would read the text "41" as 41 and true as 1, giving 42 and 2.
    // Expecting 1 for both shows that a value of another type is dropped and the count starts
    // afresh.
    const struct {
        QVariant stored;
        qint64 expected;
    } cases[] = { { QVariant(qint64(41)), 42 }, { QVariant(QStringLiteral("41")), 1 }, { QVariant(true), 1 } };
    int index = 0;
    for (const auto& each : cases) {
        // Each case gets its own package, Count0 to Count2, so no counter carries over from the
        // case before.
        const QString path = makePackage(QStringLiteral("Count%1").arg(index++), emptyRecord);
        ASSERT_TRUE(writeFile(QDir(path).filePath("playlist.plist"),
            settingsBytes({ { "fileVersion", each.stored }, { "colourOfTheDay", "green" } })));
        const auto opened = open(path);
        ASSERT_TRUE(opened.document);
        save(*opened.document);
        EXPECT_EQ(plist(path).value("fileVersion").toLongLong(), each.expected) << each.stored.toString().toStdString();
        // A second save must build on the number the first one wrote: 42 becomes 43, and the two
        // restarted counters go from 1 to 2.
        save(*opened.document);
        EXPECT_EQ(plist(path).value("fileVersion").toLongLong(), each.expected + 1);
        EXPECT_EQ(plist(path).value("colourOfTheDay").toString(), "green");
    }
}

// A failed open must report why, leave the package as it was and register no document. Each case
// damages either the record or the settings, never both, so the error can be tied to one file.
TEST_F(PlaylistDocumentPackage, BrokenPackagesFailWithTheirErrorAndTouchNothing)
{
    const QString playlistCorrupt = localizedDescription(DocumentError::PlaylistFileNotFound);
    const QString plistCorrupt = localizedDescription(DocumentError::ProjectCorrupt);
    // In `settings`, nullopt leaves playlist.plist out, while an empty QByteArray writes a file of
    // zero bytes. The two differ: a missing settings file is accepted, an empty one is an error.
    const struct {
        const char* name;
        QByteArray record;
        std::optional<QByteArray> settings;
        QString error; // empty: the parser's own message
    } cases[] = {
        { "EmptyPlist", emptyRecord, QByteArray(), {} },
        { "ArrayPlist", emptyRecord, settingsBytes({}).replace("<dict/>", "<array/>"), plistCorrupt },
        { "ArrayRecord", "[1, 2]", std::nullopt, playlistCorrupt },
        { "BrokenRecord", R"({"name": "Match",)", std::nullopt, {} },
        { "EmptyRecord", "", std::nullopt, playlistCorrupt },
        { "NamelessRecord", R"({"highlights": []})", std::nullopt, playlistCorrupt },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const QString path = makePackage(each.name, each.record);
        if (each.settings) {
            ASSERT_TRUE(writeFile(QDir(path).filePath("playlist.plist"), *each.settings));
        }
        // No item refers to this video, so a clean-up of unused media would pick it up. It must
        // still be there after the failed open, with no "deleted" folder beside it.
        ASSERT_TRUE(writeFile(QDir(path).filePath("videos/stray.mp4"), "video"));
        // These are the top-level names only, enough to reveal a settings file or an images folder
        // created by the open. The contents of "videos" are checked separately below.
        const auto before = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        const auto opened = open(path);
        EXPECT_FALSE(opened.document);
        ASSERT_TRUE(opened.error);
        // The parser's wording isn't fixed here. The message only has to be non-empty and differ
        // from the two general ones.
        if (each.error.isEmpty()) {
            EXPECT_NE(opened.error->localizedDescription(), playlistCorrupt);
            EXPECT_NE(opened.error->localizedDescription(), plistCorrupt);
            EXPECT_FALSE(opened.error->localizedDescription().isEmpty());
        } else {
            // A damaged record or settings file is named, with its playlist; other failures say their code's message.
            const QString text = opened.error->localizedDescription();
            EXPECT_TRUE(text == each.error
                || ((text.contains("“playlist.json”") || text.contains("“playlist.plist”"))
                    && text.contains(QFileInfo(path).fileName())))
                << text.toStdString();
        }
        EXPECT_EQ(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        EXPECT_TRUE(QFileInfo::exists(QDir(path).filePath("videos/stray.mp4")));
        EXPECT_FALSE(QFileInfo::exists(QDir(path).filePath("videos/deleted")));
    }
    // Checked once after all the cases: a single failed open that stayed registered would show up
    // here.
    EXPECT_TRUE(DocumentController::shared().documents().empty());
}

// Calls readFromUrl directly instead of going through the controller, so the error comes back as
// the return value and no waiting is needed.
TEST_F(PlaylistDocumentPackage, OnlyAFolderOfThePlaylistTypeIsRead)
{
    const QString file = folder.filePath("Flat.Qorlstandaloneplaylist");
    ASSERT_TRUE(writeFile(file, emptyRecord));
    PlaylistDocument flat;
    const auto notFolder = flat.readFromUrl(file, QString::fromLatin1(PlaylistDocument::typeName));
    ASSERT_TRUE(notFolder);
    EXPECT_EQ(notFolder->localizedDescription(), localizedDescription(DocumentError::FileIsNotADirectory));

    PlaylistDocument other;
    // The package itself is valid, which leaves the type name as the only reason to refuse it.
    const auto wrongType = other.readFromUrl(makePackage("Typed", emptyRecord), "Qorl Project");
    ASSERT_TRUE(wrongType);
    EXPECT_EQ(wrongType->localizedDescription(), localizedDescription(DocumentError::UnknownFileType));
    // A document whose read was refused counts as closed.
    EXPECT_TRUE(other.isClosed());
}

// Stored layouts that can't be used must cost only themselves: the package still opens and its
// other settings are kept.
TEST_F(PlaylistDocumentPackage, DamagedOrForeignStoredLayoutsAreIgnored)
{
    // Registers the class with the keyed coding, which the archive built next relies on. `foreign`
    // is a well-formed archive of a list, but its element is a hot key instead of a layout, so it
    // tests the element's type where the other input tests the decoding.
    HotKeyCoding::registerKeyedClass();
    const QByteArray foreign = KeyedArchiver::archivedData(
        QVariant(QVariantList {
            KeyedCoding::toVariant(std::make_shared<HotKeyCoding>(HotKey(QStringLiteral("a"), quint16(0), 0))) }))
                                   .value();
    for (const QByteArray& layouts : { QByteArray("not an archive"), foreign }) {
        // Being static, the index keeps its value from one pass of the loop to the next, so the
        // packages are named Layouts0 and Layouts1.
        static int index = 0;
        const QString path = makePackage(QStringLiteral("Layouts%1").arg(index++), emptyRecord);
        ASSERT_TRUE(writeFile(QDir(path).filePath("playlist.plist"),
            settingsBytes({ { "storedAngleLayouts", layouts }, { "fileVersion", qint64(3) } })));
        const auto opened = open(path);
        ASSERT_TRUE(opened.document);
        EXPECT_TRUE(opened.document->storedAngleLayouts().empty());
        // Still 3, since opening alone doesn't advance the save counter.
        EXPECT_EQ(opened.document->settings().value("fileVersion").toLongLong(), 3);
    }
}

// Save As onto an existing package replaces it as a whole instead of merging into it. The old
// media and stray files go, the source's settings come along, and the document moves to the new
// place.
TEST_F(PlaylistDocumentPackage, SaveAsReplacesAnotherPackageWithoutItsMedia)
{
    const QString path = makePackage("Match", emptyRecord);
    ASSERT_TRUE(writeFile(QDir(path).filePath("playlist.plist"), settingsBytes({ { "colourOfTheDay", "red" } })));
    const QString other = makePackage("Other", R"({"name":"Other"})");
    ASSERT_TRUE(writeFile(QDir(other).filePath("videos/old.mp4"), "video"));
    ASSERT_TRUE(writeFile(QDir(other).filePath("notes.txt"), "notes"));
    const auto opened = open(path);
    ASSERT_TRUE(opened.document);

    // The outer optional tells whether the callback has run, the inner one whether the save
    // failed. A single optional couldn't tell "not finished" from "finished without an error".
    std::optional<std::optional<Error>> result;
    opened.document->saveTo(other, QString::fromLatin1(PlaylistDocument::typeName), Document::SaveOperation::saveAs,
        [&](const std::optional<Error>& error) { result = error; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    // entryList sorts by name by default, so the expected names stand in alphabetical order. An
    // exact match also proves that notes.txt is gone.
    EXPECT_EQ(QDir(other).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        (QStringList { "images", "playlist.json", "playlist.plist", "videos" }));
    EXPECT_TRUE(QDir(QDir(other).filePath("videos")).isEmpty());
    EXPECT_EQ(plist(other).value("colourOfTheDay").toString(), "red");
    EXPECT_EQ(QJsonDocument::fromJson(contents(QDir(other).filePath("playlist.json"))).object().value("name"), "Match");
    EXPECT_EQ(opened.document->fileUrl(), QFileInfo(other).absoluteFilePath());

    // Save as onto a folder that holds the package itself would take the package with it.
    result.reset();
    // The reset before this call matters: with the first save's result still in place, the wait
    // below would end at once and test the wrong save.
    opened.document->saveTo(folder.path(), QString::fromLatin1(PlaylistDocument::typeName),
        Document::SaveOperation::saveAs, [&](const std::optional<Error>& error) { result = error; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_TRUE(QFileInfo(other).isDir());
}

// A Save As builds the new package beside its place: with the building folder renamed away and a link to another
// folder, a FIFO or a folder put at its name at each point, nothing reaches the other folder, the save says why, the
// place keeps what it held, and the building folder goes wherever it was renamed to.
TEST_F(PlaylistDocumentPackage, SaveAsWritesOnlyIntoItsOwnBuildingFolder)
{
    using namespace otheruser;
    // `path` is where the document must still live after every failed round, and `outside` stands
    // for a folder that no save may write into. Its one file has known bytes, so an overwrite
    // shows as well as an addition.
    const QString path = makePackage("Match", emptyRecord);
    const QString outside = QDir(folder.path()).canonicalPath() + QStringLiteral("/outside");
    ASSERT_TRUE(writeFile(outside + QStringLiteral("/playlist.json"), "the analyst's own"));
    const QString existing = makePackage("Existing", R"({"name":"Existing"})");
    const auto opened = open(path);
    ASSERT_TRUE(opened.document);
    // Taken before the first round and with hidden names included, so that a building folder left
    // behind by any round would show up in the comparison.
    const QStringList entries = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    int round = 0;
    for (const auto point :
        { TemporaryHooks::Point::made, TemporaryHooks::Point::firstContents, TemporaryHooks::Point::beforeCommit }) {
        for (const Plant plant : { Plant::link, Plant::fifo, Plant::folder }) {
            SCOPED_TRACE(std::string(nameOf(point)) + ", " + nameOf(plant));
            // Even rounds save to a place that holds nothing, odd rounds onto an existing package.
            // With three plants per point the parity shifts from point to point, so each plant
            // meets both kinds: the link, for example, comes in rounds 0, 3 and 6, thus New,
            // Existing, New. New stays absent throughout because every save fails.
            const QString target = round++ % 2 ? existing : packagePath(QStringLiteral("New"));
            std::optional<std::optional<Error>> result;
            // Has to be set up before saveTo, since the swap happens at a point inside the save.
            // It lives until the end of the round, so its hooks don't reach into the next.
            const Swap swap(folder.path(), point, plant, outside);
            opened.document->saveTo(target, QString::fromLatin1(PlaylistDocument::typeName),
                Document::SaveOperation::saveAs, [&](const std::optional<Error>& error) { result = error; });
            ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
            // Without this check a round whose swap never took place would look like an ordinary
            // save and say nothing about the swap.
            ASSERT_TRUE(swap.swapped());
            ASSERT_TRUE(*result);
            EXPECT_TRUE((*result)->localizedDescription().contains("its temporary was replaced by another"))
                << (*result)->localizedDescription().toStdString();
            // rmdir removes only an empty folder, so for a planted folder this step also proves
            // that the save put nothing in it. Clearing the plant is needed before the folder is
            // compared with `entries`.
            ASSERT_TRUE(plant == Plant::folder ? QDir().rmdir(swap.planted()) : QFile::remove(swap.planted()));
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
            EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                (QStringList { "playlist.json" }));
            EXPECT_EQ(contents(outside + QStringLiteral("/playlist.json")), "the analyst's own");
            // A failed Save As must not move the document: it stays tied to the package it was
            // opened from.
            EXPECT_EQ(opened.document->fileUrl(), QFileInfo(path).absoluteFilePath());
        }
    }
}

// A link, a FIFO or a folder planted at exactly the name a Save As builds under first: the package is built under
// another name and nothing is written through what was planted.
TEST_F(PlaylistDocumentPackage, SaveAsBuildsUnderAnotherNameThanOnePlantedForIt)
{
    using namespace otheruser;
    const auto opened = open(makePackage("Match", emptyRecord));
    ASSERT_TRUE(opened.document);
    const QString outside = QDir(folder.path()).canonicalPath() + QStringLiteral("/outside");
    ASSERT_TRUE(writeFile(outside + QStringLiteral("/playlist.json"), "the analyst's own"));
    int round = 0;
    for (const Plant plant : { Plant::link, Plant::fifo, Plant::folder }) {
        SCOPED_TRACE(nameOf(plant));
        const QString target = packagePath(QStringLiteral("Planted%1").arg(round++));
        // With the random part fixed, temporaryPathFor gives the very name the save will try
        // first, so the plant can be put there in advance.
        AtomicFile::setRandomPartForTesting([] { return QStringLiteral("Planted"); });
        const QString planted = AtomicFile::temporaryPathFor(target, AtomicFile::Purpose::save);
        ASSERT_TRUE(plantAt(planted, plant, outside));
        int names = 0;
        // Only the first request repeats the planted name; later ones get a different answer. The
        // count shows whether the save noticed the clash and asked again.
        AtomicFile::setRandomPartForTesting([&names] { return names++ == 0 ? QStringLiteral("Planted") : QString(); });
        std::optional<std::optional<Error>> result;
        opened.document->saveTo(target, QString::fromLatin1(PlaylistDocument::typeName),
            Document::SaveOperation::saveAs, [&](const std::optional<Error>& error) { result = error; });
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        // The hook refers to the local `names`, so it's taken out before that variable goes out of
        // scope at the end of the round.
        AtomicFile::setRandomPartForTesting({});
        EXPECT_FALSE(*result);
        // One request for the name already taken and at least one more for the name the package
        // was really built under.
        EXPECT_GE(names, 2);
        EXPECT_TRUE(QFileInfo(QDir(target).filePath("playlist.json")).isFile());
        // The finished package must be a folder of its own. A planted link moved into place would
        // also pass the isFile check above, because that check follows links.
        EXPECT_FALSE(isLink(target));
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList { "playlist.json" }));
        EXPECT_EQ(contents(outside + QStringLiteral("/playlist.json")), "the analyst's own");
        EXPECT_TRUE(plant != Plant::folder || QDir(planted).isEmpty());
        ASSERT_TRUE(plant == Plant::folder ? QDir().rmdir(planted) : QFile::remove(planted));
    }
}

// Covers three cases in which a write is skipped but still reported as successful: a foreign type,
// saving switched off, and a document already closed. The package starts without playlist.plist,
// so the appearance of that file is the sign that something was written.
TEST_F(PlaylistDocumentPackage, WritesWithSavingOffOrOfAnotherTypeOrAfterTheTeardownLeaveTheRecord)
{
    const QString path = makePackage("Match", emptyRecord);
    const QString record = QDir(path).filePath("playlist.json");
    const auto opened = open(path);
    ASSERT_TRUE(opened.document);
    auto& document = *opened.document;
    const QByteArray before = contents(record);
    // Saves to the package's own place under the given type and returns true if the callback
    // arrived without an error. True therefore doesn't mean that the files changed, which is why
    // each call is followed by a look at the disk.
    const auto write = [&](const QString& type) {
        std::optional<std::optional<Error>> result;
        document.saveTo(
            path, type, Document::SaveOperation::save, [&](const std::optional<Error>& error) { result = error; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result && !*result;
    };

    EXPECT_TRUE(write("Qorl Project"));
    EXPECT_FALSE(QFileInfo::exists(QDir(path).filePath("playlist.plist")));
    document.setShouldSave(false);
    EXPECT_TRUE(write(QString::fromLatin1(PlaylistDocument::typeName)));
    EXPECT_FALSE(QFileInfo::exists(QDir(path).filePath("playlist.plist")));

    // The save the rename queued is written by the close; nothing is written after it.
    document.setShouldSave(true);
    // Renaming queues a save by itself. close() follows with no turn of the event loop in between,
    // so the new name can reach the disk only if closing carries out the queued save.
    document.playlist()->setName("Renamed");
    document.close();
    // Read after the close, this is the final state. The second rename changes only the playlist
    // in memory, and the explicit save after it must leave these bytes alone.
    const QByteArray closed = contents(record);
    EXPECT_NE(closed, before);
    EXPECT_TRUE(closed.contains("Renamed"));
    document.playlist()->setName("Renamed again");
    EXPECT_TRUE(write(QString::fromLatin1(PlaylistDocument::typeName)));
    EXPECT_EQ(contents(record), closed) << "byte for byte";
    EXPECT_TRUE(QFileInfo::exists(QDir(path).filePath("playlist.plist")));
}

// Closing is final and can be asked for again without effect: the signal comes once, and later
// changes or save requests no longer lead to a write.
TEST_F(PlaylistDocumentLife, ClosingRunsOnceAndStopsSaving)
{
    const QString path = makePackage("Match", emptyRecord);
    const auto opened = open(path);
    ASSERT_TRUE(opened.document);
    auto& document = *opened.document;
    int closings = 0;
    QObject::connect(&document, &Document::closed, [&] { ++closings; });
    document.close();
    document.close();
    EXPECT_EQ(closings, 1);
    EXPECT_TRUE(document.isClosing());
    EXPECT_TRUE(logContains("PlaylistDocument :: Playlist document did close :: close()"));

    // On an open document a change leads to an autosave, as the Life test on edits shows. After
    // the close it must not even be scheduled.
    document.updateChangeCount(Document::ChangeType::changeDone);
    EXPECT_FALSE(document.isAutosaveScheduled());
    document.playlist()->scheduleSave(false);
    // Gives a save that was wrongly queued the time to run. Checking the disk straight away would
    // pass even if one were pending.
    spinEventLoop(50);
    document.waitForWrites();
    EXPECT_FALSE(QFileInfo::exists(QDir(path).filePath("playlist.plist")));
}

// While a package is being read its playlist is still incomplete, and writing it then could
// replace the full record with a partial one. A save requested in that time must do nothing, and
// the open must still finish with all items.
TEST_F(PlaylistDocumentLife, ASaveAskedForBeforeTheItemsAreInWritesNothing)
{
    QJsonArray items;
    // Header items carry no video, so a long list can be made without ffmpeg.
    for (int index = 0; index < 200; ++index)
        items.append(QJsonObject { { "name", QStringLiteral("Header %1").arg(index) }, { "type", 1 }, { "state", 1 },
            { "children", QJsonArray() } });
    const QString path
        = makePackage("Match", QJsonDocument(QJsonObject { { "name", "Match" }, { "highlights", items } }).toJson());
    bool ended = false;
    std::shared_ptr<PlaylistDocument> document;
    DocumentController::shared().openDocument(
        path, false, [&](std::shared_ptr<Document> opened, bool, const std::optional<Error>&) {
            document = std::dynamic_pointer_cast<PlaylistDocument>(opened);
            ended = true;
        });
    // No event loop has run since openDocument, so the callback can't have come yet if the reading
    // is done in the background. This confirms that the save below really falls into the reading.
    ASSERT_FALSE(ended) << "the package is read in the background";
    // The controller lists the document before its open has ended, which is how the test gets hold
    // of it this early.
    const auto reading = std::dynamic_pointer_cast<PlaylistDocument>(DocumentController::shared().documentForUrl(path));
    ASSERT_TRUE(reading);
    reading->saveDocument();
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    ASSERT_EQ(document, reading);
    // This open bypassed the fixture's helper, so the document is added by hand for teardown to
    // close it and wait for its writes.
    opened.push_back(document);
    document->waitForWrites();
    EXPECT_FALSE(QFileInfo::exists(QDir(path).filePath("playlist.plist")));
    EXPECT_EQ(document->playlist()->highlights().size(), 200u);
    // Saving and undo must both be on once the items are in, or later edits would be neither
    // written nor undoable.
    EXPECT_TRUE(document->shouldSave());
    EXPECT_TRUE(document->undoManager()->isUndoRegistrationEnabled());
}

TEST_F(PlaylistDocumentLife, AnEditIsAutosavedInPlaceAndClearsTheChangeCount)
{
    const auto created = createPackage("Clips", { "goal.mp4", "shot.mp4" });
    ASSERT_TRUE(created) << "ffmpeg made no video";
    const QString path = created->fileUrl();
    // The first document must be done with the package before another one opens it, or two
    // documents would be working on the same files.
    created->close();
    created->waitForWrites();

    const auto opened = open(path);
    ASSERT_TRUE(opened.document);
    auto& document = *opened.document;
    ASSERT_EQ(document.playlist()->highlights().size(), 2u);
    const auto goal = document.playlist()->highlights().front();
    ASSERT_TRUE(goal->standaloneAngles);
    EXPECT_EQ(goal->standaloneAngles->videoURLs(), QStringList { QDir(path).filePath("videos/goal.mp4") });

    // Shortens the delay so that the autosave falls well within the wait below. Nothing in this
    // test saves the rename explicitly.
    document.setAutosaveDelayMs(10);
    goal->rename("Header goal");
    EXPECT_TRUE(document.isDocumentEdited());
    // The new text on disk and the cleared edit mark need not appear at the same moment, so the
    // wait asks for both together.
    ASSERT_TRUE(waitUntil([&] {
        document.waitForWrites();
        return contents(QDir(path).filePath("playlist.json")).contains("Header goal") && !document.isDocumentEdited();
    }));
}

TEST_F(PlaylistDocumentLife, AMovedPackageRepointsItsVideos)
{
    const auto created = createPackage("Clips", { "goal.mp4" });
    ASSERT_TRUE(created) << "ffmpeg made no video";
    const QString moved = packagePath("Moved");
    // The folder is renamed on disk without telling the document, which has to notice the move
    // itself while waitUntil lets events through.
    ASSERT_TRUE(QDir().rename(created->fileUrl(), moved));
    ASSERT_TRUE(waitUntil([&] { return created->fileUrl() == QFileInfo(moved).absoluteFilePath(); }));
    EXPECT_EQ(alerts, 0);
    const auto item = created->playlist()->highlights().front();
    ASSERT_TRUE(item->standaloneAngles);
    // The items hold full paths, so the move must rewrite them: Clips' videos/goal.mp4 becomes the
    // same file under Moved. A path left as it was would point to a folder that no longer exists.
    EXPECT_EQ(item->standaloneAngles->videoURLs(), QStringList { QDir(moved).filePath("videos/goal.mp4") });
}

// A document without a location has nothing on disk to copy, so duplicating it is refused. A
// duplicate of a saved one gets its own media files.
TEST_F(PlaylistDocumentLife, ADuplicateNeedsALocationAndReadsFromItsCopy)
{
    PlaylistDocument untitled;
    const auto refused = untitled.duplicate();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().localizedDescription(), localizedDescription(DocumentError::FileDoesNotExists));

    const auto created = createPackage("Clips", { "goal.mp4" });
    ASSERT_TRUE(created) << "ffmpeg made no video";
    const auto copy = created->duplicate();
    ASSERT_TRUE(copy);
    auto duplicate = std::dynamic_pointer_cast<PlaylistDocument>(*copy);
    ASSERT_TRUE(duplicate);
    opened.push_back(duplicate);
    // shouldSave turning on serves as the sign that the copy's items are in. The front() call
    // below needs a list that isn't empty.
    ASSERT_TRUE(waitUntil([&] { return duplicate->shouldSave(); }));
    EXPECT_EQ(duplicate->displayName(), "Clips copy");
    const auto item = duplicate->playlist()->highlights().front();
    ASSERT_TRUE(item->standaloneAngles);
    // Different paths alone would also hold for a path to nothing, so the next check makes sure
    // that the copied video exists.
    EXPECT_NE(item->standaloneAngles->videoURLs().front(),
        created->playlist()->highlights().front()->standaloneAngles->videoURLs().front());
    EXPECT_TRUE(QFileInfo::exists(item->standaloneAngles->videoURLs().front()));
}

} // namespace
