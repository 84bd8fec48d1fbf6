/*
 * Closes a playlist package whose files are real and checks where the cleanup on close leaves each
 * one: in place, in a "deleted" folder beside it, or in the trash. The fixture builds a new
 * package and adds files that no item uses; a test then changes the highlights or the folders,
 * calls close() and looks at the disk. A file goes to the trash when the user's removal of its
 * item is confirmed, and an unused file without that confirmation is only set aside. When the
 * files in use cannot be fully known, nothing may move.
 */
#include "tests/project/PlaylistDocumentSupport.h"

#include "platform/UndoManager.h"

#include <QStandardPaths>

using namespace playlisttest;

namespace {

// A new package with the clips "goal" and "shot", their field colours, a stray video and picture that no item uses
// and a folder inside "videos".
class PlaylistPackageCleanup : public PlaylistDocumentFixture {
public:
    void SetUp() override
    {
        PlaylistDocumentFixture::SetUp();
        // The program's own home: what earlier tests threw away is not this test's.
        QDir(trashFolder()).removeRecursively();
        // The counter outlives the fixture object, so every SetUp() in one run names a new
        // package: Clips0, Clips1 and so on. The test that calls SetUp() again for each of its
        // cases needs this too.
        static int round = 0;
        document = createPackage(QStringLiteral("Clips%1").arg(round++), { "goal.mp4", "shot.mp4" });
        // A failed assertion returns from SetUp() here, before fileUrl() is called through a null
        // pointer.
        ASSERT_TRUE(document) << "ffmpeg made no video";
        package = QDir(document->fileUrl());
        // Each file holds its own relative path as text, so none is a playable video or picture.
        // They are written straight to disk, without telling the document.
        for (const char* name : { "fieldColors/goal.fieldColor", "fieldColors/shot.fieldColor", "videos/stray.mp4",
                 "images/stray.png", "videos/sub/inside.mp4" })
            ASSERT_TRUE(writeFile(package.filePath(name), name));
    }

    bool exists(const QString& name) const { return QFileInfo::exists(package.filePath(name)); }
    static QString trashFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    }
    // Searches by base name with a wildcard, so an entry renamed in the trash is still found.
    // "goal.mp4" gives the pattern "goal*", which "goal.fieldColor" matches as well: true means
    // that some file of that base name is there.
    static bool inTrash(const QString& name)
    {
        const QDir trash(trashFolder() + "/files");
        return !trash.entryList({ QFileInfo(name).completeBaseName() + "*" }, QDir::Files).isEmpty();
    }
    // Follows the order given to createPackage(): 0 is "goal", 1 is "shot". The index is not
    // checked here.
    std::shared_ptr<PlaylistHighlight> item(int index) const
    {
        return document->playlist()->highlights()[size_t(index)];
    }
    // Everything that was there at the start is still in place.
    void expectUntouched() const
    {
        for (const char* name : { "videos/goal.mp4", "videos/shot.mp4", "videos/stray.mp4", "images/stray.png",
                 "fieldColors/goal.fieldColor", "videos/sub/inside.mp4" })
            EXPECT_TRUE(exists(name)) << name;
        // Even an empty "deleted" folder counts as a change.
        EXPECT_FALSE(exists("videos/deleted"));
        EXPECT_FALSE(exists("images/deleted"));
    }

    std::shared_ptr<PlaylistDocument> document;
    QDir package;
};

TEST_F(PlaylistPackageCleanup, RemovedItemsGoToTheTrashAndOtherUnusedFilesAside)
{
    document->playlist()->removeHighlights(item(0));
    // The checks follow without a wait, so the files have to be in their new places when close()
    // returns.
    document->close();

    EXPECT_FALSE(exists("videos/goal.mp4"));
    EXPECT_TRUE(inTrash("goal.mp4"));
    EXPECT_FALSE(exists("fieldColors/goal.fieldColor"));
    EXPECT_TRUE(exists("videos/shot.mp4"));
    EXPECT_TRUE(exists("fieldColors/shot.fieldColor"));
    EXPECT_TRUE(exists("videos/deleted/stray.mp4"));
    EXPECT_TRUE(exists("images/deleted/stray.png"));
    EXPECT_FALSE(inTrash("stray.mp4"));
    EXPECT_TRUE(exists("videos/sub/inside.mp4")) << "folders are never moved";
    EXPECT_TRUE(logContains("PlaylistDocument :: Starting cleanup... :: cleanup()"));
}

TEST_F(PlaylistPackageCleanup, APackageOpenedFromDiskCleansUpOnlyWhenNoVideoIsMissing)
{
    const QString path = document->fileUrl();
    // This close must leave the stray files alone, because both openings below still need them.
    document->setShouldCleanupOnClose(false);
    document->close();
    document->waitForWrites();
    // Opened with a video gone: what is in use is not fully known, so nothing goes.
    const QString aside = folder.filePath(QStringLiteral("shot-aside.mp4"));
    ASSERT_TRUE(QFile::rename(package.filePath("videos/shot.mp4"), aside));
    auto opened = open(path);
    ASSERT_TRUE(opened.document);
    // A removal that would send a file to the trash if the cleanup ran, which makes the check
    // below a stricter one.
    opened.document->playlist()->removeHighlights(opened.document->playlist()->highlights().front());
    opened.document->close();
    opened.document->waitForWrites();
    // Put back before expectUntouched(), whose list includes videos/shot.mp4.
    ASSERT_TRUE(QFile::rename(aside, package.filePath("videos/shot.mp4")));
    expectUntouched();
    EXPECT_TRUE(logContains("Should cleanup is false, better safe than sorry! Don't remove anything at this time"));

    // With every video there, the close takes what no item uses.
    opened = open(path);
    ASSERT_TRUE(opened.document);
    opened.document->close();
    EXPECT_TRUE(exists("videos/deleted/stray.mp4"));
    EXPECT_TRUE(exists("videos/shot.mp4"));
}

TEST_F(PlaylistPackageCleanup, IncompleteKnowledgeOfTheFilesInUseStopsEverything)
{
    // `line` is the start of the expected log message, so each case also proves which check
    // stopped the cleanup.
    const struct {
        const char* name;
        std::function<void(PlaylistPackageCleanup&)> change;
        const char* line;
    } cases[] = {
        { "a clip without angles", [](PlaylistPackageCleanup& test) { test.item(1)->standaloneAngles.reset(); },
            "foundVideoFiles is nil" },
        { "an image without identity",
            [](PlaylistPackageCleanup& test) {
                // The two clips stay in the list, so the video names can be gathered and only the
                // image lacks what is needed to name its file.
                auto image = PlaylistHighlight::initImage(
                    std::nullopt, QUuid::createUuid(), "Image", Qt::red, test.document->playlist(), 3);
                image->imageUUID.reset();
                test.document->playlist()->setHighlights({ test.item(0), test.item(1), image });
            },
            "foundImageFiles is nil" },
        { "headers only",
            [](PlaylistPackageCleanup& test) {
                test.document->playlist()->setHighlights(
                    { PlaylistHighlight::initHeader("Group", 1, Qt::blue, test.document->playlist()) });
            },
            "foundVideoFiles is nil" },
        { "no items", [](PlaylistPackageCleanup& test) { test.document->playlist()->setHighlights({}); },
            "No highlights" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // gtest calls these two once around the whole test, so each case asks for its own package
        // by hand.
        TearDown();
        SetUp();
        // Confirmed names give a cleanup that went ahead something to throw away, which
        // expectUntouched() would notice.
        document->confirmDeletedFiles({ "goal.mp4", "stray.mp4" });
        each.change(*this);
        document->close();
        expectUntouched();
        EXPECT_TRUE(logContains(QString::fromLatin1(each.line)
            + ", better safe than sorry! Don't remove anything at this time :: "
              "cleanup(highlights:foundVideoFiles:foundImageFiles:)"));
    }
}

TEST_F(PlaylistPackageCleanup, AnUndoneRemovalIsNoLongerConfirmedOnceSaved)
{
    const auto goal = item(0);
    document->playlist()->removeHighlights(goal);
    // The removal itself confirms the file, before any save.
    EXPECT_EQ(document->confirmedDeletedFiles(), QStringList { "goal.mp4" });
    ASSERT_TRUE(document->undoManager()->undo());
    save(*document);
    EXPECT_TRUE(document->confirmedDeletedFiles().isEmpty());

    // Gone again without a removal of the user's: kept aside, not thrown away.
    document->playlist()->setHighlights({ item(1) });
    document->close();
    EXPECT_TRUE(exists("videos/deleted/goal.mp4"));
    EXPECT_FALSE(inTrash("goal.mp4"));
}

TEST_F(PlaylistPackageCleanup, ANameAlreadySetAsideStaysWhereItIs)
{
    // The older file takes the name, and the cleanup must not overwrite it. The failure concerns
    // this one file: it is logged, and the picture is still set aside.
    ASSERT_TRUE(writeFile(package.filePath("videos/deleted/stray.mp4"), "older"));
    document->close();
    EXPECT_TRUE(exists("videos/stray.mp4"));
    EXPECT_EQ(contents(package.filePath("videos/deleted/stray.mp4")), "older");
    EXPECT_TRUE(logContains("Issue moving video to deleted folder"));
    EXPECT_TRUE(exists("images/deleted/stray.png")) << "the next file goes on";
}

} // namespace
