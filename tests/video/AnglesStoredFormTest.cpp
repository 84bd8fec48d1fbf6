/*
 * Checks how angles and their videos are read from dictionaries, written back, and tied to files
 * in the package's videos folder. Reading goes from the angle entry to its video entries and then
 * to the files; entries without a usable file are set aside and written back unchanged. File names
 * are confined to the videos folder, whatever path an entry gives. A further part covers the file
 * check, whose verdict is announced by notification and stored with the video, and the conversion
 * between project time and file time.
 */
#include "platform/NotificationName.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"
#include "tests/video/VideoTestSupport.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QFileInfo>

namespace {

struct AnglesStoredForm : PackageFixture {
    void SetUp() override
    {
        PackageFixture::SetUp();
        // Skipping here ends the setup and keeps the test body from running, which needs both
        // files.
        if (!MediaFixtures::ffmpegAvailable())
            GTEST_SKIP() << "the ffmpeg program is missing";
        addVideoFile(MediaFixtures::indexedMp4(), QStringLiteral("first.mp4"));
        addVideoFile(MediaFixtures::indexedMp4(), QStringLiteral("second.mp4"));
    }
    // Extra fields are inserted last and replace fields of the same name. One test uses this to
    // swap the numeric start for a text.
    static QVariantMap videoEntry(const QString& name, double start, QVariantMap more = {})
    {
        QVariantMap entry { { "filename", name }, { "start", start } };
        entry.insert(more);
        return entry;
    }
    static QVariantMap angleEntry(QVariantList videos)
    {
        return { { "uuid", "6F1C3C0B-8C57-4E0E-9D4C-2B4C3F0A9E11" }, { "title", "Main" }, { "videos", videos },
            { "rotateAngle", 3.14159 } };
    }
};

TEST_F(AnglesStoredForm, RoundTripThroughTheSettingsFileKeepsMissingVideos)
{
    // Includes a field the model does not know. The entry must come back whole, so it has to be
    // kept as a dictionary and not rebuilt from known fields.
    const QVariantMap missing = videoEntry("gone.mov", 4, { { "trimStart", 1.5 }, { "custom", "kept as it was" } });
    const QVariantList stored { angleEntry({ videoEntry("first.mp4", 0, { { "trimEnd", 0.5 } }), missing,
        videoEntry(
            "second.mp4", 1.5, { { "foundIssues", QVariantList { 3, 12, -1 } }, { "needsConversion", true } }) }) };

    auto angles = Angles::fromDictionaries(stored, videos);
    ASSERT_NE(angles, nullptr);
    ASSERT_EQ(angles->items.size(), 1u);
    const auto& angle = angles->items.front();
    EXPECT_TRUE(angle->hasMissingVideos);
    // Of three entries two have files. The missing one is not in this list, so second.mp4 moves up
    // to index 1.
    ASSERT_EQ(angle->videos().size(), 2u);
    EXPECT_EQ(angles->missingVideos, QVariantList { missing });
    EXPECT_DOUBLE_EQ(angle->rotateAngle, 3.14159);
    const auto& second = angle->videos()[1];
    // Of the stored numbers 3, 12 and -1 only the first yields an issue; the others are dropped
    // without refusing the video.
    EXPECT_EQ(second->foundIssues, std::vector<AssetError> { AssetError::notExportable });
    EXPECT_EQ(second->fileName(), QStringLiteral("second.mp4"));
    EXPECT_NEAR(second->originalDuration, 2.0, 0.05);

    // Written the way the settings file stores it, and read back from the file.
    const QString settings = package + QStringLiteral("/project.plist");
    ASSERT_EQ(PropertyList::writeFile(settings, QVariantMap { { "angles", angles->dictionaryRepresentation() } }),
        std::nullopt);
    auto file = QFile(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    // The comparison includes the tabs and the type of each element: a start must be written as a
    // real, a flag as a boolean and an issue as an integer.
    EXPECT_TRUE(xml.contains("<key>start</key>\n\t\t\t\t\t<real>1.5</real>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<key>fakeVideo</key>\n\t\t\t\t\t<false/>"));
    EXPECT_TRUE(xml.contains("<key>foundIssues</key>\n\t\t\t\t\t<array>\n\t\t\t\t\t\t<integer>3</integer>"));

    const QVariantList written = PropertyList::readFile(settings)->toMap().value("angles").toList();
    const QVariantList writtenVideos = written.front().toMap().value("videos").toList();
    ASSERT_EQ(writtenVideos.size(), 3);
    EXPECT_EQ(writtenVideos[2].toMap(), missing); // missing ones follow the present ones, unchanged
    const QVariantMap firstWritten = writtenVideos[0].toMap();
    EXPECT_EQ(firstWritten.value("filename").toString(), QStringLiteral("first.mp4"));
    EXPECT_EQ(firstWritten.value("trimEnd").toDouble(), 0.5);
    EXPECT_EQ(firstWritten.value("trimStart").toDouble(), 0.0);
    // No verdict of the check has been recorded for this video at this point, so the field is left
    // out instead of being written as 0.
    EXPECT_FALSE(firstWritten.contains("videoSuccessfullyChecked"));
    EXPECT_EQ(written.front().toMap().value("uuid").toString(), QStringLiteral("6F1C3C0B-8C57-4E0E-9D4C-2B4C3F0A9E11"));

    auto reread = Angles::fromDictionaries(written, videos);
    ASSERT_NE(reread, nullptr);
    // Writing what was just read must give the same dictionaries, missing video included.
    // Otherwise a project would change with each save.
    EXPECT_EQ(reread->dictionaryRepresentation(), written);
}

TEST_F(AnglesStoredForm, RefusedAngleEntriesFailTheWholeRead)
{
    // The three entries are empty, have a malformed uuid, and lack a title. A valid entry precedes
    // each of them, and still nothing of the list is returned.
    for (const QVariantMap& entry : { QVariantMap {}, QVariantMap { { "uuid", "nonsense" }, { "title", "A" } },
             QVariantMap { { "uuid", "6F1C3C0B-8C57-4E0E-9D4C-2B4C3F0A9E11" } } }) {
        EXPECT_EQ(Angles::fromDictionaries({ angleEntry({}), entry }, videos), nullptr);
    }
    // Only uuid and title are required: without videos the angle is empty, and without a rotation
    // it is 0.
    auto bare = Angle::fromDictionary(
        videos, { { "uuid", "6F1C3C0B-8C57-4E0E-9D4C-2B4C3F0A9E11" }, { "title", "A" } }, false);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->videos().empty());
    EXPECT_EQ(bare->rotateAngle, 0);
}

TEST_F(AnglesStoredForm, MissingFilesAreNamedInTheQuestion)
{
    QString asked;
    // Builds a callback that records the question and gives a fixed answer. An empty record
    // afterwards shows that nothing was asked.
    auto answer = [&](bool yes) {
        return [&asked, yes](const QString& message) {
            asked = message;
            return yes;
        };
    };
    // One file exists, one does not, and the last entry is empty. The empty one counts as missing
    // too, under the name "Unknown file", which makes two.
    const QVariantMap entry = angleEntry({ videoEntry("first.mp4", 0), videoEntry("lost.mp4", 3), QVariantMap {} });
    EXPECT_EQ(Angle::fromDictionary(videos, entry, false, answer(false)), nullptr);
    EXPECT_TRUE(asked.startsWith("There are 2 video files missing")) << asked.toStdString();
    EXPECT_TRUE(asked.contains("lost.mp4\nUnknown file\n"));
    asked.clear();
    auto kept = Angle::fromDictionary(videos, entry, false, answer(true));
    ASSERT_NE(kept, nullptr);
    // Agreeing to the question keeps the angle along with both entries, so they are not lost on
    // the next save.
    EXPECT_EQ(kept->missingVideos.size(), 2);
    asked.clear();
    // With true as the third argument the question is skipped and the angle is kept, even though
    // the callback would have said no.
    EXPECT_NE(Angle::fromDictionary(videos, entry, true, answer(false)), nullptr);
    EXPECT_TRUE(asked.isEmpty());
}

// A video the settings name is read only inside the package: a link out of it (to a movie, a FIFO, a folder of
// deleted videos) is missed like a missing file, never opened, and nothing outside is moved.
TEST_F(AnglesStoredForm, VideosThatLeadOutOfThePackageAreMissed)
{
    const QString outside = root.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside + "/deleted"));
    ASSERT_TRUE(QFile::copy(QDir(videos).filePath("first.mp4"), outside + "/movie.mp4"));
    ASSERT_TRUE(QFile::copy(QDir(videos).filePath("first.mp4"), outside + "/deleted/kept.mp4"));
    // Opening a FIFO for reading normally blocks until a writer appears. An attempt to read this
    // one as a video could hang, so it has to be recognised without being opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(outside + "/fifo").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(outside + "/movie.mp4", QDir(videos).filePath("linked.mp4")));
    ASSERT_TRUE(QFile::link(outside + "/fifo", QDir(videos).filePath("fifo.mp4")));
    ASSERT_TRUE(QFile::link(outside + "/deleted", QDir(videos).filePath("deleted")));
    EXPECT_EQ(AngleVideo::fromDictionary(videoEntry("linked.mp4", 0), videos), nullptr);
    EXPECT_EQ(AngleVideo::fromDictionary(videoEntry("fifo.mp4", 0), videos), nullptr);
    // The name leads to no file in the videos folder itself, but the deleted folder there is a
    // link to the outside folder holding kept.mp4. The usual move back from the deleted folder
    // must not follow that link.
    EXPECT_EQ(AngleVideo::fromDictionary(videoEntry("kept.mp4", 0), videos), nullptr);
    EXPECT_TRUE(QFileInfo::exists(outside + "/deleted/kept.mp4"));
    EXPECT_FALSE(QFileInfo::exists(QDir(videos).filePath("kept.mp4")));
    // A link to another file of the package is the package's own.
    ASSERT_TRUE(QFile::link("first.mp4", QDir(videos).filePath("inside.mp4")));
    // The link target is a relative name, which is resolved from the folder of the link, so it
    // leads to first.mp4 beside it.
    EXPECT_NE(AngleVideo::fromDictionary(videoEntry("inside.mp4", 0), videos), nullptr);
}

TEST_F(AnglesStoredForm, FileNamesFromSettingsAreReducedToTheirLastComponent)
{
    // A file of the same name outside the videos folder must never be the one opened.
    addVideoFile(MediaFixtures::indexedMp4(), QStringLiteral("../outside.mp4"));
    // Makes sure the file outside is really there. If it were not, the refusals below would prove
    // nothing about how the path is treated.
    ASSERT_TRUE(QFileInfo::exists(package + QStringLiteral("/outside.mp4")));
    EXPECT_EQ(AngleVideo::fromDictionary(videoEntry("../outside.mp4", 0), videos), nullptr);
    EXPECT_EQ(AngleVideo::fromDictionary(videoEntry(package + "/outside.mp4", 0), videos), nullptr);
    EXPECT_EQ(AngleVideo::fromDictionary(videoEntry("..", 0), videos), nullptr);

    // The folders in the stored path do not exist, but only the last component counts, and
    // first.mp4 is present in the videos folder. This lets a project open after its package has
    // moved.
    auto video = AngleVideo::fromDictionary(videoEntry("/some/other/place/first.mp4", 2), videos);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->url, QDir(videos).filePath("first.mp4"));
    EXPECT_EQ(video->dictionaryRepresentation().value("filename").toString(), QStringLiteral("first.mp4"));
}

TEST_F(AnglesStoredForm, EntryFieldsAndTheirFallbacks)
{
    // File name and start are both required, and the start has to be a number: the text "0" is
    // refused and not converted.
    EXPECT_EQ(AngleVideo::fromDictionary({ { "filename", "first.mp4" } }, videos), nullptr);
    EXPECT_EQ(AngleVideo::fromDictionary({ { "start", 0 } }, videos), nullptr);
    EXPECT_EQ(AngleVideo::fromDictionary(videoEntry("first.mp4", 0, { { "start", "0" } }), videos), nullptr);

    // Trims longer than the file are dropped.
    auto trimmed
        = AngleVideo::fromDictionary(videoEntry("first.mp4", 0, { { "trimStart", 1.5 }, { "trimEnd", 1.0 } }), videos);
    // The file lasts about 2 seconds and the trims add up to 2.5. Both are then reset to 0,
    // although either one alone would fit.
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->trimStart, 0);
    EXPECT_EQ(trimmed->trimEnd, 0);

    // "fakeVideo" without a length is a real file; with one it is a placeholder that keeps its length.
    auto real = AngleVideo::fromDictionary(videoEntry("first.mp4", 0, { { "fakeVideo", true } }), videos);
    ASSERT_NE(real, nullptr);
    EXPECT_FALSE(real->fakeVideo);
    auto placeholder = AngleVideo::fromDictionary(
        videoEntry("test.mov", 7, { { "fakeVideo", true }, { "duration", 12.5 } }), videos);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->fakeVideo);
    const QVariantMap written = placeholder->dictionaryRepresentation();
    EXPECT_EQ(written.value("fakeVideo"), QVariant(true));
    EXPECT_EQ(written.value("duration").toDouble(), 12.5);
    EXPECT_EQ(written.value("start").toDouble(), 7.0);
    EXPECT_EQ(placeholder->filesize, 0);

    // Reading writes nothing: the folder of field colours comes with the first colours written.
    EXPECT_FALSE(QFileInfo::exists(package + "/fieldColors"));
    // The path uses the file's base name and lies beside the videos folder, not in it. Asking for
    // it does not create the folder.
    EXPECT_EQ(real->fieldColorPath(), package + "/fieldColors/first.fieldColor");
}

TEST_F(AnglesStoredForm, AFileInTheDeletedFolderIsMovedBack)
{
    ASSERT_TRUE(QDir(videos).mkdir("deleted"));
    ASSERT_TRUE(QFile::rename(QDir(videos).filePath("second.mp4"), QDir(videos).filePath("deleted/second.mp4")));
    auto video = AngleVideo::open(QDir(videos).filePath("second.mp4"), 0, 0, 0, true);
    ASSERT_NE(video, nullptr);
    // Opening has a side effect: the file is looked up in the deleted folder as well and moved
    // back to its old place, and its size is then read.
    EXPECT_TRUE(QFileInfo::exists(QDir(videos).filePath("second.mp4")));
    EXPECT_GT(video->filesize, 0);
    // Found in neither folder, so the result is null.
    EXPECT_EQ(AngleVideo::open(QDir(videos).filePath("never.mp4"), 0, 0, 0, true), nullptr);
}

TEST_F(AnglesStoredForm, TimesOfTheUsedPart)
{
    auto early = AngleVideo::placeholder(-5, 67, 2, 5);
    // The video starts 5 seconds before project time 0, and that part is cut along with the 2
    // seconds of trim, so the range begins at 7. It ends at 67 - 5 = 62, which leaves 55 seconds.
    EXPECT_EQ(early->timeRange(), TimeRange(MediaTime(7, 1), MediaTime(55, 1)));
    auto late = AngleVideo::placeholder(10, 30, 4, 0);
    // A start after 0 cuts nothing further: the range begins at the trim of 4 and lasts 30 - 4 =
    // 26.
    EXPECT_EQ(late->timeRange(), TimeRange(MediaTime(4, 1), MediaTime(26, 1)));
    // Project time 20 is 10 seconds into the video, and with the trim of 4 that is 14 in the file.
    // The end is 10 + 26 = 36 in project time.
    EXPECT_EQ(late->fileTime(MediaTime(20, 1)), MediaTime(14, 1));
    EXPECT_EQ(late->end(), 36);
}

TEST_F(AnglesStoredForm, TheCheckRunsOnceAndItsVerdictIsKept)
{
    addVideoFile(MediaFixtures::indexedTransportStream(), QStringLiteral("camera.ts"));
    std::vector<std::pair<QString, const void*>> posted;
    auto& center = NotificationCenter::defaultCenter();
    std::vector<ObserverToken> tokens;
    // Listens to both outcomes from any sender, since the videos do not exist yet and the check
    // may start as soon as they are opened.
    for (const char* name : { NotificationName::angleVideoHasFoundIssue, NotificationName::angleVideoFoundNoIssues })
        tokens.push_back(
            center.addObserver(QString::fromLatin1(name), nullptr, NotificationCenter::Delivery::PostingThread,
                [&](const Notification& n) { posted.emplace_back(n.name, n.object); }));

    auto clean = AngleVideo::open(QDir(videos).filePath("first.mp4"), 0, 0, 0);
    auto troubled = AngleVideo::open(QDir(videos).filePath("camera.ts"), 0, 0, 0);
    // Counts per video, because two checks are under way and their order is not fixed. The address
    // identifies the sender.
    auto postedFor = [&](const void* video) {
        return std::count_if(posted.begin(), posted.end(), [video](const auto& post) { return post.second == video; });
    };
    ASSERT_TRUE(waitUntil([&] { return postedFor(clean.get()) == 1 && postedFor(troubled.get()) == 1; }));
    EXPECT_EQ(clean->videoSuccessfullyChecked, 1);
    // The transport stream is the one flagged for conversion, with an unknown container as one of
    // its issues, while the MP4 passes.
    EXPECT_FALSE(clean->needsConversion);
    EXPECT_TRUE(troubled->needsConversion);
    EXPECT_NE(std::find(troubled->foundIssues.begin(), troubled->foundIssues.end(), AssetError::unknownContainer),
        troubled->foundIssues.end());
    EXPECT_EQ(clean->dictionaryRepresentation().value("videoSuccessfullyChecked"), QVariant(qint64(1)));

    // A stored verdict of issues is repeated at once; an empty one ends clean and keeps the conversion flag.
    posted.clear();
    // The stored entry has a conversion flag but no issues. It counts as already checked, so no
    // new check is needed to announce the result.
    auto stored = AngleVideo::fromDictionary(videoEntry("first.mp4", 0, { { "needsConversion", true } }), videos);
    ASSERT_EQ(posted.size(), 1u); // at once, on this thread
    EXPECT_EQ(posted[0].first, QString::fromLatin1(NotificationName::angleVideoFoundNoIssues));
    EXPECT_EQ(posted[0].second, stored.get());
    EXPECT_TRUE(stored->needsConversion);
    EXPECT_EQ(stored->videoSuccessfullyChecked, 1);

    // A file that cannot be read has length 0 and is never checked.
    posted.clear();
    const QString broken = addVideoFile(MediaFixtures::unreadableFile(), QStringLiteral("broken.mp4"));
    auto unreadable = AngleVideo::open(broken, 0, 0, 0);
    // An unreadable file still gives a video, unlike a missing one. Callers learn of the trouble
    // from loadError and the length of 0.
    ASSERT_NE(unreadable, nullptr);
    EXPECT_EQ(unreadable->originalDuration, 0);
    EXPECT_TRUE(unreadable->loadError.has_value());
    // The absence of a notification can only be shown by waiting, so the event loop gets some time
    // in which a check could have reported.
    spinEventLoop(200);
    EXPECT_EQ(postedFor(unreadable.get()), 0);
    // The callbacks write to the local list, so they are removed before it goes out of scope.
    for (const auto& token : tokens)
        center.removeObserver(token);
}

} // namespace

#include "video/AngleVideoPlayer.h"

namespace {

TEST_F(AnglesStoredForm, TheAngleEditorsPlayerSeeksTheFileInProjectTime)
{
    // The video starts at 10 in the project, and playback leaves out the first half second of the
    // file.
    auto video = AngleVideo::open(QDir(videos).filePath("first.mp4"), 10, 0.5, 0, true);
    ASSERT_NE(video, nullptr);
    AngleVideoPlayer player(video);
    bool done = false;
    player.seekToTime(MediaTime(11, 1), [&](bool finished) { done = finished; });
    // The seek finishes later, and the callback sets a local flag. Waiting makes the current time
    // valid to read and keeps the flag alive until the callback has run.
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // Project time 11 is one second into the video, which is 1.5 seconds into the file, or 3 / 2.
    EXPECT_EQ(player.player().currentTime(), MediaTime(3, 2)); // 11 - (10 - 0.5)
}

} // namespace
