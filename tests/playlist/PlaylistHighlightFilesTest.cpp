/*
 * Checks where playlist items keep their picture files, how those files are written, trashed and
 * copied, and that links leading out of a package are refused. Items hand their pictures to the
 * shared PlaylistPictureWrites, which writes in the background, so a test makes an item, waits
 * with waitForPending and then looks at the disk. Expected paths are built from an item's identity
 * or a picture's digest, and pictures are told apart by the colour of one pixel. Trashing and
 * still frame copies are checked straight after the call, without a wait. The save test turns this
 * round: there the save itself has to do the waiting.
 */
#include "PlaylistTestSupport.h"

#include "playlist/PlaylistPictureWrites.h"
#include "services/DataExtensions.h"
#include "services/ImageExtensions.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

// A missing or unreadable file gives an invalid QColor, which equals none of the expected colours,
// so an absent picture fails the comparison instead of reading a pixel from a null image. One
// corner pixel stands for the whole picture, which suits plain fills.
QColor colorOf(const QString& path)
{
    const QImage image(path);
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

// Makes the parent folders first, because QFile::open does not create them. The default bytes are
// not a picture; that is enough where a test checks that a file exists and never decodes it.
void touchFile(const QString& path, const QByteArray& bytes = "still")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class PlaylistHighlightFiles : public PlaylistFixture {
protected:
    // The empty argument names no package, so the wait is not tied to the fixture's own; tests
    // here also write into other folders. It runs before the fixture's members are destroyed, so
    // that no write is still under way then.
    void TearDown() override { ASSERT_TRUE(PlaylistPictureWrites::shared().waitForPending({}, scaledMs(60000))); }

    // Passes no identity, yet callers dereference imageUUID at once: for an owner with a package,
    // initImage assigns one and queues the file.
    std::shared_ptr<PlaylistHighlight> imageItem(const std::shared_ptr<Playlist>& owner, const QColor& color)
    {
        return PlaylistHighlight::initImage(picture(color), std::nullopt, "Board", Qt::black, owner, 5);
    }
};

TEST_F(PlaylistHighlightFiles, ImagesLiveInTheirPlaylistsFolderOfAProjectAndInImagesOfAStandalonePackage)
{
    const auto item = imageItem(playlist, Qt::red);
    QTemporaryDir other;
    // The package object has to outlive the playlist and item made on it, so it is declared before
    // them and destroyed after them.
    StandalonePackage standalone(other.path());
    const auto list = Playlist::initWithPlaylistDocument(other.path(), "Clips", &standalone);
    const auto loose = imageItem(list, Qt::blue);
    ASSERT_TRUE(PlaylistPictureWrites::shared().waitForPending({}, scaledMs(60000)));
    // The project's picture sits one level deeper, in a folder named after its playlist, as one
    // project can hold several playlists. The standalone picture lies directly in "images".
    EXPECT_EQ(colorOf(QDir(package).filePath("images/Match.Qorlplaylist/" + uuidText(*item->imageUUID) + ".png")),
        QColor(Qt::red));
    EXPECT_EQ(colorOf(QDir(other.path()).filePath("images/" + uuidText(*loose->imageUUID) + ".png")), QColor(Qt::blue));
}

TEST_F(PlaylistHighlightFiles, AnImageWithoutPictureMovesItsFileToTheTrash)
{
    const auto item = imageItem(playlist, Qt::red);
    const QString file = QDir(package).filePath("images/Match.Qorlplaylist/" + uuidText(*item->imageUUID) + ".png");
    ASSERT_TRUE(PlaylistPictureWrites::shared().waitForPending({}, scaledMs(60000)));
    ASSERT_TRUE(QFileInfo::exists(file));
    // The picture goes but imageUUID stays, and from that identity writeImageFile can still work
    // out which file to move away.
    item->image.reset();
    item->writeImageFile();
    // No waitForPending comes before this check, so the move must be finished when writeImageFile
    // returns.
    EXPECT_FALSE(QFileInfo::exists(file));
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
    // Searches the joined names for the identity instead of comparing a full name, so a suffix
    // added to avoid a clash in the trash would still match.
    EXPECT_TRUE(QDir(trash).entryList(QDir::Files).join(",").contains(uuidText(*item->imageUUID)));
    item->writeImageFile(); // nothing left to move
    EXPECT_FALSE(QFileInfo::exists(file));
}

// A picture is written only inside its package: a link at its name is replaced, never written through, and a
// folder that leads out of the package takes nothing.
TEST_F(PlaylistHighlightFiles, PicturesAreWrittenOnlyInsideThePackage)
{
    QTemporaryDir outside;
    const QString secret = QDir(outside.path()).filePath("secret.png");
    ASSERT_TRUE(writePNG(picture(Qt::darkCyan), secret));
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The raw bytes are kept because a colour check would miss a rewrite of the outside file with
    // the same picture.
    const QByteArray before = bytesOf(secret);
    const auto item = imageItem(playlist, Qt::red);
    ASSERT_TRUE(PlaylistPictureWrites::shared().waitForPending({}, scaledMs(60000)));
    const QString folder = QDir(package).filePath("images/Match.Qorlplaylist");
    const QString file = QDir(folder).filePath(uuidText(*item->imageUUID) + ".png");
    // QFile::link does not replace an existing file, so the real picture has to go before the link
    // can take its name.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::link(secret, file));
    item->writeImageFile();
    ASSERT_TRUE(PlaylistPictureWrites::shared().waitForPending({}, scaledMs(60000)));
    // Three results together rule out writing through the link: the name is a regular file again,
    // it holds the red picture, and the outside file has its old bytes.
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_EQ(colorOf(file), QColor(Qt::red));
    EXPECT_EQ(bytesOf(secret), before);

    // Now the folder itself is the link, so the file's name looks unchanged while its path
    // resolves outside the package. Replacing the last path component, as above, would not help
    // here.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(outside.path(), folder));
    item->writeImageFile();
    ASSERT_TRUE(PlaylistPictureWrites::shared().waitForPending({}, scaledMs(60000)));
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would also
    // fail the test.
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "secret.png" });
    EXPECT_EQ(bytesOf(secret), before);
}

TEST_F(PlaylistHighlightFiles, WritesToOneFileRunInOrder)
{
    const QString file = QDir(package).filePath("order.png");
    // Even rounds write red and odd rounds blue. The last round is 9, and 9 % 2 is 1, so blue must
    // remain; a red file would mean that an earlier write finished after a later one.
    for (int round = 0; round < 10; ++round)
        PlaylistPictureWrites::shared().writePNG(picture(round % 2 ? Qt::blue : Qt::red, 256), file, package);
    // This wait names the package, which must match the one handed to writePNG above for the ten
    // writes to be covered.
    ASSERT_TRUE(PlaylistPictureWrites::shared().waitForPending(package, scaledMs(60000)));
    EXPECT_EQ(colorOf(file), QColor(Qt::blue));
}

TEST_F(PlaylistHighlightFiles, ImagesAreCopiedIntoAnotherPackagesImagesFolder)
{
    const auto group = header("G");
    // The identity is given here, and the copy must carry the same one in its file name. There is
    // no wait before the copying below, so the source file may still be pending when
    // copyImagesFolder is called.
    const auto item = PlaylistHighlight::initImage(picture(Qt::green), QUuid::createUuid(), "I", Qt::black, playlist, 3);
    adopt(group, { item });
    QTemporaryDir target;
    // Called on the header, which has no picture of its own: the copy has to reach the item
    // adopted into the group. The playlist's subfolder is dropped on the way, so the file lands
    // directly in the target's "images".
    group->copyImagesFolder(target.path());
    const QString missing = QDir(target.path()).filePath("gone");
    // A target folder that does not exist is skipped, not created. The check comes after the wait,
    // so a late background write would show as well.
    group->copyImagesFolder(missing);
    ASSERT_TRUE(PlaylistPictureWrites::shared().waitForPending({}, scaledMs(60000)));
    EXPECT_EQ(colorOf(QDir(target.path()).filePath("images/" + uuidText(*item->imageUUID) + ".png")),
        QColor(Qt::green));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(PlaylistHighlightFiles, TitleSlidePicturesAreCopiedButNeverOverwritten)
{
    const QImage content = picture(Qt::red);
    // Title slide pictures are filed under the digest of their content, so this text is both the
    // reference kept in the slide and the file's base name.
    const QString digest = *pictureDigest(content);
    const QImage background = picture(Qt::yellow);
    const QString backgroundDigest = *pictureDigest(background);
    ASSERT_TRUE(QDir().mkpath(QDir(package).filePath("titleSlides")));
    ASSERT_TRUE(writePNG(content, QDir(package).filePath("titleSlides/" + digest + ".png")));
    ASSERT_TRUE(writePNG(background, QDir(package).filePath("titleSlides/" + backgroundDigest + ".png")));
    QTemporaryDir target;
    ASSERT_TRUE(QDir().mkpath(QDir(target.path()).filePath("titleSlides")));
    // A different picture already under the content's name stays.
    ASSERT_TRUE(writePNG(picture(Qt::blue), QDir(target.path()).filePath("titleSlides/" + digest + ".png")));

    PlaylistTitleSlideData data;
    // Just the digest is set, not the image, so the picture has to be found through the package's
    // "titleSlides" folder.
    data.importImageMD5 = digest;
    const auto layout = PlaylistTitleSlideLayout::initFromDictionary(
        { { "name", "Plain" }, { "config", QVariantMap { { "backgroundImageMD5", backgroundDigest } } },
            { "items", QVariantList() } },
        QDir(package).filePath("titleSlides"));
    const auto slide = PlaylistHighlight::initTitleSlide("Intro", layout, data, Qt::black, playlist, 3);
    const auto empty = PlaylistHighlight::initTitleSlide("Empty", layout, std::nullopt, Qt::black, playlist, 3);
    QTemporaryDir second;
    // This slide shares the layout with the background picture but has no slide data. The copy
    // then leaves out the background too, which the two checks on the second folder confirm.
    empty->copyTitleSlideImages(package, second.path());
    slide->copyTitleSlideImages(package, target.path());
    ASSERT_TRUE(PlaylistPictureWrites::shared().waitForPending({}, scaledMs(60000)));
    EXPECT_EQ(colorOf(QDir(target.path()).filePath("titleSlides/" + digest + ".png")), QColor(Qt::blue));
    EXPECT_EQ(colorOf(QDir(target.path()).filePath("titleSlides/" + backgroundDigest + ".png")), QColor(Qt::yellow));
    // The slide was given no image, so this one was read from disk. Red shows that it came from
    // the source package, as the target holds blue under the same name.
    EXPECT_EQ(slide->titleSlideData->image->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(QDir(second.path()).entryList({ "*.png" }, QDir::Files, QDir::NoSort).isEmpty());
    // QDir::isEmpty is also true for a folder that does not exist, so this holds whether or not
    // the copy created "titleSlides".
    EXPECT_TRUE(QDir(QDir(second.path()).filePath("titleSlides")).isEmpty());
}

TEST_F(PlaylistHighlightFiles, TheContentPictureIsStoredWithoutALayout)
{
    PlaylistTitleSlideData data;
    data.image = picture(Qt::magenta);
    const auto slide = PlaylistHighlight::initTitleSlide("Intro", nullptr, data, Qt::black, playlist, 3);
    // With a null layout there is no background to store, and this must not keep the content
    // picture from being written under its digest.
    slide->storeTitleSlideFiles();
    ASSERT_TRUE(PlaylistPictureWrites::shared().waitForPending({}, scaledMs(60000)));
    EXPECT_EQ(colorOf(QDir(package).filePath("titleSlides/" + *pictureDigest(*data.image) + ".png")),
        QColor(Qt::magenta));
}

TEST_F(PlaylistHighlightFiles, CopiedStillFramesGetNewIdentities)
{
    const QUuid present = QUuid::createUuid(), absent = QUuid::createUuid();
    // One of the three frames gets a file. The second names a file that is not there, and the
    // third has no identity at all.
    touchFile(QDir(package).filePath("stillFrames/" + uuidText(present)));
    const auto make = [](std::optional<QUuid> uuid, const QString& path) {
        auto frame = std::make_shared<StillFrameTimeRange>();
        frame->uuid = uuid;
        frame->url = QUrl::fromLocalFile(path);
        return frame;
    };
    const auto original = make(present, QDir(package).filePath("stillFrames/" + uuidText(present)));
    const auto missing = make(absent, QDir(package).filePath("stillFrames/" + uuidText(absent)));
    const auto bare = make(std::nullopt, "x");
    const auto item = clip("A", 0, 1);
    item->setStillFramesInAngle({ { QUuid::createUuid(), { original, missing, bare } } });

    // Within one package: the copy and the source stay separate files.
    item->copyStillFrames(package, package);
    const auto& frames = item->stillFramesInAngle().begin()->second;
    ASSERT_TRUE(frames[0]->uuid);
    // The copied frame needs a new identity because still frames are filed by it: with the old
    // one, source and copy would share one path inside the same package.
    EXPECT_NE(*frames[0]->uuid, present);
    EXPECT_TRUE(QFileInfo::exists(frames[0]->url.toLocalFile()));
    EXPECT_TRUE(QFileInfo::exists(original->url.toLocalFile()));
    EXPECT_EQ(original->uuid, present) << "the source's frame object is not changed";
    // With no file to copy, the frame keeps its identity and address, so it still refers to what
    // it referred to before.
    EXPECT_EQ(frames[1]->uuid, absent);
    EXPECT_EQ(frames[1]->url, missing->url);
    // A frame without an identity does not gain one, and its address "x" is cleared.
    EXPECT_FALSE(frames[2]->uuid);
    EXPECT_TRUE(frames[2]->url.isEmpty());
}

// Every picture a package names is read, and every still frame copied, only when its path resolves inside that
// package: a link to a picture outside is refused, one to a picture inside is followed.
TEST_F(PlaylistHighlightFiles, NothingIsReadOrCopiedThroughALinkOutOfThePackage)
{
    QTemporaryDir outside;
    const QString secret = QDir(outside.path()).filePath("secret.png");
    ASSERT_TRUE(writePNG(picture(Qt::darkCyan), secret));
    // Removes whatever has the name first, since QFile::link fails on an existing one. In the
    // second round that is the link from the first; QFile::remove takes the link and leaves its
    // target.
    const auto plantLink = [&](const QString& entry, const QString& target) {
        const QString path = QDir(package).filePath(entry);
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        EXPECT_TRUE(QFile::link(target, path)) << entry.toStdString();
        return path;
    };
    const QString insidePicture = QDir(package).filePath("inside.png");
    ASSERT_TRUE(writePNG(picture(Qt::magenta), insidePicture));

    // Both rounds run the same steps and differ in where the link leads. The inside round shows
    // that a refusal comes from the target's place and not from links as such.
    for (const bool out : { true, false }) {
        SCOPED_TRACE(out ? "a link out of the package" : "a link inside it");
        const QString target = out ? secret : insidePicture;

        // An image item of the project's playlist.
        const auto item = imageItem(playlist, Qt::red);
        // The item's own write must be done before the link is planted, because a write still
        // pending would replace the link with the red picture.
        ASSERT_TRUE(PlaylistPictureWrites::shared().waitForPending({}, scaledMs(60000)));
        plantLink("images/Match.Qorlplaylist/" + uuidText(*item->imageUUID) + ".png", target);
        // Writes the item out and reads it back, so the picture is loaded again from the planted
        // path instead of being taken from memory.
        const auto read = PlaylistHighlight::importJSON(item->jsonObject(false, false), nullptr, project.get(), playlist);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->image.has_value(), !out);

        // A title slide's picture, read and copied into another package.
        const QString digest = *pictureDigest(picture(Qt::darkCyan));
        plantLink("titleSlides/" + digest + ".png", target);
        // Reading comes first, then the copy below. The two are checked separately, as a slide can
        // be copied without this dictionary having been read.
        const auto data = PlaylistTitleSlideData::fromDictionary(
            { { "image", digest } }, QDir(package).filePath("titleSlides"));
        EXPECT_EQ(data.image.has_value(), !out);
        PlaylistTitleSlideData named;
        named.importImageMD5 = digest;
        const auto layout = PlaylistTitleSlideLayout::initFromDictionary(
            { { "name", "Plain" }, { "config", QVariantMap() }, { "items", QVariantList() } },
            QDir(package).filePath("titleSlides"));
        const auto slide = PlaylistHighlight::initTitleSlide("Intro", layout, named, Qt::black, playlist, 3);
        QTemporaryDir copyTarget;
        slide->copyTitleSlideImages(package, copyTarget.path());
        ASSERT_TRUE(PlaylistPictureWrites::shared().waitForPending({}, scaledMs(60000)));
        EXPECT_EQ(QFileInfo::exists(QDir(copyTarget.path()).filePath("titleSlides/" + digest + ".png")), !out);

        // A still frame, shown and copied into another package.
        const QUuid frameId = QUuid::createUuid();
        // The frame is given its identity and package but no address, and plantLink puts the link
        // at the "stillFrames" path that belongs to that identity.
        auto frame = std::make_shared<StillFrameTimeRange>(MediaTime(1, 1), MediaTime(1, 1), frameId, package);
        plantLink("stillFrames/" + uuidText(frameId), target);
        EXPECT_EQ(frame->image().has_value(), !out);
        const auto withFrame = clip("A", 0, 1);
        withFrame->setStillFramesInAngle({ { QUuid::createUuid(), { frame } } });
        QTemporaryDir frameTarget;
        withFrame->copyStillFrames(package, frameTarget.path());
        // Counts files instead of looking for a name, so the check does not depend on the identity
        // the copy gets. A folder that was never created lists as empty and gives 0.
        EXPECT_EQ(QDir(QDir(frameTarget.path()).filePath("stillFrames")).entryList(QDir::Files).size(), out ? 0 : 1);
    }
}

TEST_F(PlaylistHighlightFiles, ASaveWaitsForAPendingPicture)
{
    // 3000 by 3000 pixels at 4 bytes each are 36,000,000 bytes. Encoding that takes long enough
    // for the write to be still pending when isPending is asked below.
    QImage large(3000, 3000, QImage::Format_ARGB32);
    for (int y = 0; y < large.height(); ++y) {
        // The cast holds because Format_ARGB32 stores one 32-bit QRgb per pixel. The varied
        // pattern compresses worse than a plain fill, which keeps the write slow: x = 1, y = 2
        // gives red 9, green 3 and blue 2.
        auto* line = reinterpret_cast<QRgb*>(large.scanLine(y));
        for (int x = 0; x < large.width(); ++x)
            line[x] = qRgba((x * 7 + y) & 255, (x ^ y) & 255, (x * y) & 255, 255);
    }
    project->setShouldSave(true);
    const auto item = PlaylistHighlight::initImage(large, std::nullopt, "Board", Qt::black, playlist, 5);
    top({ item });
    const QString file = QDir(package).filePath("images/Match.Qorlplaylist/" + uuidText(*item->imageUUID) + ".png");
    // Guards the test itself: were the picture already written, the check after the save would
    // prove nothing.
    EXPECT_TRUE(PlaylistPictureWrites::shared().isPending(file));
    playlist->save(false);
    // No waitForPending is called in between, so the save must have waited for the picture before
    // returning. A record on disk then does not name a picture that is still being written.
    EXPECT_FALSE(PlaylistPictureWrites::shared().isPending(file));
    project->waitForPendingWrites(); // the record goes with the package's save
    EXPECT_EQ(QImage(file).size(), large.size());
    QFile record(QDir(package).filePath("playlists/Match.Qorlplaylist"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QVariantMap stored = QJsonDocument::fromJson(record.readAll()).toVariant().toMap();
    EXPECT_EQ(stored.value("name"), "Match");
    // The stored text must equal the one used in the file name, because the picture is found again
    // through it.
    EXPECT_EQ(stored.value("highlights").toList().value(0).toMap().value("imageUUID"), uuidText(*item->imageUUID));
}

} // namespace
