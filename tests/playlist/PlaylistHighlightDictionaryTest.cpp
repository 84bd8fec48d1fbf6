/*
 * Reads playlist items from records and writes them back, checking which keys are accepted,
 * defaulted, ignored or refused. importJSON takes a record with either a standalone package or a
 * project, plus the playlist, an optional callback run per child and a trust flag; dictionary,
 * jsonObject and dictionaryWithImages go the other way. Most tests start from a small valid record
 * and change a few keys, so a different result can be traced to them. Picture files are written in
 * the background, so a test must wait for pending writes before it looks for a new file.
 */
#include "PlaylistTestSupport.h"
#include "PlaylistVideos.h"

#include "playlist/PlaylistItemTree.h"
#include "playlist/PlaylistPictureWrites.h"
#include "services/ImageExtensions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/DrawingTestSupport.h"
#include "video/AngleLayout.h"
#include "video/Angles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace {

using Kind = PlaylistHighlightItemType;

// Uses EXPECT because ASSERT returns without a value and so needs a void function. If the file
// can't be opened, the failure is recorded and an empty map comes back, which then trips the
// caller's size check.
QVariantMap fixtureRecord()
{
    QFile file(fixturesDir() + "/playlists/items.json");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).toVariant().toMap();
}

// Compares records as JSON, where an integer 1 and a double 1.0 are the same number, although
// their QVariants have different types.
QJsonValue json(const QVariant& value)
{
    return QJsonValue::fromVariant(value);
}

class PlaylistHighlightDictionary : public PlaylistFixture {
protected:
    void TearDown() override
    {
        // Preferences are static and outlast a test, so a test that turned this one off would
        // change how groups read in the next.
        Preferences::set(PreferenceIdentifier::General::restorePlaylistGroupState, true);
        // Picture writes may still be running when the test body ends. Waiting here keeps them
        // from spilling into the next test.
        ASSERT_TRUE(PlaylistPictureWrites::shared().waitForPending({}, scaledMs(60000)));
    }

    // Imports for the project: the standalone package is null and no child callback is given. The
    // flag admits keys such as imagePath that are otherwise ignored.
    std::shared_ptr<PlaylistHighlight> read(const QVariantMap& dictionary, bool trusted = false)
    {
        return PlaylistHighlight::importJSON(dictionary, nullptr, project.get(), playlist, {}, trusted);
    }
    // The smallest clip record the tests need, lasting from 1 s to 2 s. In these records type 0 is
    // a clip, 1 a group, 2 an image and 3 a title slide. Callers get their own map and may change
    // it freely.
    static QVariantMap clipDictionary(const QString& name = "A")
    {
        return { { "name", name }, { "type", 0 }, { "color", "FF0000" }, { "start", 1.0 }, { "end", 2.0 } };
    }
};

TEST_F(PlaylistHighlightDictionary, TheCommittedRecordReadsAndWritesBackUnchanged)
{
    const QVariantList stored = fixtureRecord().value("highlights").toList();
    ASSERT_EQ(stored.size(), 3);
    int counted = 0;
    PlaylistHighlight::ItemList items;
    for (const QVariant& entry : stored) {
        auto item = PlaylistHighlight::importJSON(entry.toMap(), nullptr, project.get(), playlist, [&] { ++counted; });
        ASSERT_TRUE(item) << entry.toMap().value("name").toString().toStdString();
        items.push_back(item);
    }
    // The flattened list below has eight items, three of them top-level; the callback runs for the
    // other 8 - 3 = 5.
    EXPECT_EQ(counted, 5) << "one count per child of a group, at any depth";
    for (int index = 0; index < stored.size(); ++index)
        EXPECT_EQ(json(items[size_t(index)]->dictionary()), json(stored[index])) << index;

    PlaylistHighlight::ItemList flat;
    // Flattening puts a group directly before its contents, which the fixed indexes below rely on:
    // flat[3] is "Set pieces" and flat[4] its child "Free kick".
    flattenPlaylistItems(items, true, flat);
    EXPECT_EQ(names(flat), QStringList({ "Fast break", "First half", "Corner", "Set pieces", "Free kick",
                               "Empty group", "Board", "Intro" }));
    EXPECT_EQ(flat[4]->parent(), flat[3]);
    EXPECT_EQ(flat[3]->state, 0);
    EXPECT_EQ(flat[0]->events()[1]->time, 14.25);
    EXPECT_EQ(flat[0]->presentationPlaybackMode, PlaylistHighlightPlaybackMode::Repeat);
    EXPECT_EQ(flat[7]->titleSlideData->subtitle, "Round 12");
    ASSERT_TRUE(flat[7]->titleSlideLayout);
    EXPECT_EQ(flat[7]->titleSlideLayout->items().size(), 2u);
    EXPECT_EQ(flat[7]->titleSlideLayout->config()->titleColor, QColor(0xFF, 0xCC, 0x00));
    // Reading is no edit: nothing to undo, nothing marked changed.
    EXPECT_FALSE(undo().canUndo());
    EXPECT_FALSE(project->isDocumentEdited());
    for (const auto& item : flat)
        EXPECT_TRUE(item->remoteDispatchEnabled);

    // The record of the whole playlist carries the same items.
    playlist->setHighlights(items);
    EXPECT_EQ(json(playlist->dictionary().value("highlights")), json(stored));
}

// Each record holds exactly the keys its item has, as compact JSON bytes: a clip without layout or end, its brief
// form, a clip with still frames in its current layout, and a group.
TEST_F(PlaylistHighlightDictionary, RecordsHoldExactlyTheKeysTheirItemHas)
{
    // QJsonObject keeps its keys sorted, so the compact text is the same on every run and the
    // expected strings below list their keys alphabetically.
    const auto bytes = [](const QJsonObject& record) {
        return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
    };
    // JSON has no infinity. A clip with an endless end is therefore written without the "end" key,
    // and the null layout leaves out "angleLayout" in the same way.
    const double infinity = std::numeric_limits<double>::infinity();
    const auto loose
        = PlaylistHighlight::initHighlight("A", Qt::red, std::nullopt, nullptr, 1, infinity, nullptr, nullptr, playlist);
    // One event without a time and one with: the first must be written without a "time" key, not
    // with a null or zero.
    loose->addEventNamed("Left");
    loose->addEventAtTime("Pass", 1.5);
    const QString events = R"("events":[{"name":"Left"},{"name":"Pass","time":1.5}])";
    EXPECT_EQ(bytes(loose->jsonObject(false, false)),
        R"({"color":"FF0000",)" + events
            + R"(,"important":false,"name":"A","presentationEnabled":true,"presentationPauseAfterHighlight":false,)"
              R"("presentationPlaybackMode":0,"presentationSpeed":1,"start":1,"type":0})");
    // The first argument selects the brief form, which drops "important" and the presentation keys
    // but keeps the events.
    EXPECT_EQ(bytes(loose->jsonObject(true, false)), R"({"color":"FF0000",)" + events + R"(,"name":"A","start":1,"type":0})");

    const auto framed = clip("B", 2, 4.5);
    framed->setAngleLayout(AngleLayout::imageLayout());
    const QString layout = uuidText(framed->angleLayout()->uuid);
    // Given in lower case with braces, the id must come out in upper case without them, which is
    // also how the picture files are named.
    const QUuid frame("{0f4d34b7-9a2b-4c35-8c8b-3c2b4e5f6a7b}");
    // The current layout holds two frames, one with an id and one without; the second is written
    // without a "uuid" key. The other layout has an empty list and must not appear in the record.
    framed->setStillFramesInAngle({ { framed->angleLayout()->uuid,
                                        { std::make_shared<StillFrameTimeRange>(MediaTime::fromSeconds(3, 600000),
                                              MediaTime::fromSeconds(0.5, 600000), frame, package),
                                            std::make_shared<StillFrameTimeRange>(MediaTime::fromSeconds(4, 600000),
                                                MediaTime::fromSeconds(1, 600000), std::nullopt, package) } },
        { QUuid::createUuid(), {} } });
    framed->presentationSpeed = 2;
    framed->important = true;
    // The frames of the current layout are written twice, under "stillFrames" and under the
    // layout's id in "stillFramesInAngle", so both places share this text.
    const QString frames = R"([{"duration":0.5,"start":3,"uuid":"0F4D34B7-9A2B-4C35-8C8B-3C2B4E5F6A7B"},)"
                           R"({"duration":1,"start":4}])";
    const QString framedRecord = R"({"angleLayout":")" + layout
        + R"(","color":"FF0000","end":4.5,"important":true,"name":"B","presentationEnabled":true,)"
          R"("presentationPauseAfterHighlight":false,"presentationPlaybackMode":0,"presentationSpeed":2,"start":2,)"
          R"("stillFrames":)"
        + frames + R"(,"stillFramesInAngle":{")" + layout + R"(":)" + frames + R"(},"type":0})";
    EXPECT_EQ(bytes(framed->jsonObject(false, false)), framedRecord);

    const auto group = header("G");
    adopt(group, { framed });
    // The group's record holds the child's full record unchanged, and has neither times nor
    // presentation keys of its own.
    EXPECT_EQ(bytes(group->jsonObject(false, false)),
        R"({"children":[)" + framedRecord + R"(],"color":"0000FF","name":"G","state":1,"type":1})");
}

TEST_F(PlaylistHighlightDictionary, KindsOutsideTheRangeReadAsClips)
{
    // Covers numbers outside the range, a missing key, a text and a fraction. Converting "1" or
    // 1.5 to 1 would make a group; both must give a clip instead.
    for (const QVariant& type : { QVariant(7), QVariant(-1), QVariant(), QVariant("1"), QVariant(1.5) }) {
        QVariantMap dictionary = clipDictionary();
        // An invalid QVariant stands for a record without the key.
        if (type.isValid())
            dictionary.insert("type", type);
        else
            dictionary.remove("type");
        const auto item = read(dictionary);
        ASSERT_TRUE(item) << type.toString().toStdString();
        EXPECT_EQ(item->type, Kind::Highlight);
    }
}

TEST_F(PlaylistHighlightDictionary, EntriesThatMakeNoItem)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const auto endless = PlaylistHighlight::initHighlight("Endless", Qt::red, std::nullopt, nullptr, 0, infinity,
        project.get(), nullptr, playlist);
    // Since the infinite end is not written, this record lacks a required key: such an item can be
    // saved but not read back.
    const QVariantMap endlessDictionary = endless->dictionary();
    EXPECT_FALSE(endlessDictionary.contains("end"));

    QVariantMap textStart = clipDictionary();
    // A number given as text is not converted, so the clip counts as having no start.
    textStart.insert("start", "1");
    int counted = 0;
    // The child is a valid clip record, so the counter would move if the import read children
    // before it refused the header.
    const QVariantMap nameless { { "type", 1 }, { "children", QVariantList { clipDictionary() } } };
    const QVariantMap layoutless { { "type", 3 }, { "name", "Intro" }, { "duration", 4 } };
    const QVariantMap durationless { { "type", 2 }, { "name", "Board" } };
    for (const auto& [what, dictionary] : std::vector<std::pair<const char*, QVariantMap>> { { "endless", endlessDictionary },
             { "text start", textStart }, { "nameless header", nameless }, { "slide without layout", layoutless },
             { "image without duration", durationless } }) {
        EXPECT_FALSE(PlaylistHighlight::importJSON(dictionary, nullptr, project.get(), playlist, [&] { ++counted; }))
            << what;
    }
    EXPECT_EQ(counted, 0) << "a nameless header's children are not read";
    // Package and project are both null here, so even a valid clip record has no document to
    // belong to.
    EXPECT_FALSE(PlaylistHighlight::importJSON(clipDictionary(), nullptr, nullptr, playlist)) << "no document";
}

TEST_F(PlaylistHighlightDictionary, GroupsReadBackClosedUnlessTheirStateIsRestored)
{
    const QVariantMap group { { "type", 1 }, { "name", "G" }, { "state", 1 }, { "children", QVariantList() } };
    // Needs the preference to be on; TearDown turns it back on after the second half of this test
    // has switched it off.
    EXPECT_EQ(read(group)->state, 1);
    Preferences::set(PreferenceIdentifier::General::restorePlaylistGroupState, false);
    EXPECT_EQ(read(group)->state, 0);
}

TEST_F(PlaylistHighlightDictionary, PresentationKeysFallBackToTheirDefaults)
{
    QVariantMap dictionary = clipDictionary();
    // Playback mode 3 is not accepted and "yes" is not a boolean, so both fall back to Normal and
    // false. The enabled flag and the speed are absent and become true and 1.
    dictionary.insert("presentationPlaybackMode", 3);
    dictionary.insert("important", "yes");
    // The trim is complete, so it is ignored because the item belongs to a project. The same
    // values are kept for a standalone item with a video.
    dictionary.insert("trimmed", QVariantMap { { "start", 0.25 }, { "end", 0.5 } });
    const auto item = read(dictionary);
    EXPECT_EQ(item->presentationPlaybackMode, PlaylistHighlightPlaybackMode::Normal);
    EXPECT_TRUE(item->presentationEnabled);
    EXPECT_EQ(item->presentationSpeed, 1.0f);
    EXPECT_FALSE(item->important);
    EXPECT_EQ(item->trimmed, TrimRange()) << "a project item has no trim";
}

TEST_F(PlaylistHighlightDictionary, ImagePicturesComeFromTheirFileFirst)
{
    QTemporaryDir other;
    StandalonePackage standalone(other.path());
    const auto list = Playlist::initWithPlaylistDocument(other.path(), "Clips", &standalone);
    const QUuid setAside = QUuid::createUuid();
    // The stored file is red and the embedded picture blue, so the colour of the first pixel tells
    // which source was used. The file starts out in the "deleted" folder.
    const QString deleted = QDir(other.path()).filePath("images/deleted/" + uuidText(setAside) + ".png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(deleted).path()));
    ASSERT_TRUE(writePNG(picture(Qt::red), deleted));
    const QVariantMap dictionary { { "type", 2 }, { "name", "Board" }, { "duration", 5 },
        { "imageUUID", uuidText(setAside) }, { "image", *base64PNG(picture(Qt::blue)) } };
    const auto item = PlaylistHighlight::importJSON(dictionary, &standalone, nullptr, list);
    ASSERT_TRUE(item && item->image);
    EXPECT_EQ(item->image->pixelColor(0, 0), QColor(Qt::red)) << "the file wins over the embedded picture";
    // Reading the item brings its set-aside file back into use: it moves from images/deleted to
    // images and leaves nothing behind.
    EXPECT_TRUE(QFileInfo::exists(QDir(other.path()).filePath("images/" + uuidText(setAside) + ".png")));
    EXPECT_FALSE(QFileInfo::exists(deleted));
    EXPECT_EQ(item->angleLayout(), AngleLayout::imageLayout());

    // Without an identity the item gets one and its picture file.
    const auto embedded = read({ { "type", 2 }, { "duration", 5 }, { "image", *base64PNG(picture(Qt::blue)) } });
    ASSERT_TRUE(embedded && embedded->imageUUID);
    EXPECT_EQ(embedded->name(), "Image");
    // The new picture is written in the background; checking for the file without this wait would
    // depend on timing.
    ASSERT_TRUE(PlaylistPictureWrites::shared().waitForPending({}, scaledMs(60000)));
    EXPECT_TRUE(QFileInfo::exists(
        QDir(package).filePath("images/Match.Qorlplaylist/" + uuidText(*embedded->imageUUID) + ".png")));
}

TEST_F(PlaylistHighlightDictionary, AnImagePathIsTakenOnlyFromThisProcesssClipboard)
{
    const QString outside = QDir(folder.path()).filePath("secret.png");
    ASSERT_TRUE(writePNG(picture(Qt::green), outside));
    // The same record is read twice and just the trust flag differs, so the flag alone decides
    // whether the path is followed.
    const QVariantMap dictionary { { "type", 2 }, { "name", "Board" }, { "duration", 5 }, { "imagePath", outside },
        { "imageUUID", uuidText(QUuid::createUuid()) } };
    // A refused path still makes an item, merely without a picture, which is why the result can be
    // dereferenced here.
    EXPECT_FALSE(read(dictionary)->image) << "a file or peer names any picture on disk";
    const auto pasted = read(dictionary, true);
    ASSERT_TRUE(pasted->image);
    EXPECT_EQ(pasted->image->pixelColor(0, 0), QColor(Qt::green));

    // The path written out is that of the package's own picture, named after imageUUID, and not
    // the outside path the picture came from.
    const QVariantMap copied = pasted->dictionaryWithImages();
    EXPECT_EQ(copied.value("imagePath").toString(),
        QDir(package).filePath("images/Match.Qorlplaylist/" + copied.value("imageUUID").toString() + ".png"));
}

TEST_F(PlaylistHighlightDictionary, EmbeddingWritesTopLevelPicturesOnly)
{
    const auto group = header("G");
    const auto image = PlaylistHighlight::initImage(picture(Qt::blue), QUuid::createUuid(), "I", Qt::black, playlist, 3);
    adopt(group, { image });
    // With the second argument set, a nested image still refers to its picture by id; its bytes
    // are not embedded in the group's record.
    const QVariantMap child = group->dictionary(false, true).value("children").toList().value(0).toMap();
    EXPECT_TRUE(child.contains("imageUUID"));
    EXPECT_FALSE(child.contains("image"));
    // Written by itself, the same image carries its bytes and drops the id: the two keys replace
    // each other.
    const QVariantMap own = image->dictionary(false, true);
    EXPECT_TRUE(own.contains("image"));
    EXPECT_FALSE(own.contains("imageUUID"));
    // The brief form leaves out the id as well as the presentation keys, so it can't be used to
    // find the picture again.
    const QVariantMap reduced = image->dictionary(true, false);
    EXPECT_FALSE(reduced.contains("imageUUID") || reduced.contains("presentationEnabled"));
}

TEST_F(PlaylistHighlightDictionary, StillFramesAreWrittenForNonEmptyLayoutsAndReadSorted)
{
    const auto item = clip("A", 0, 10);
    // A layout with an empty frame list counts as no frames, so neither key is written.
    item->setStillFramesInAngle({ { QUuid::createUuid(), {} } });
    EXPECT_FALSE(item->dictionary().contains("stillFramesInAngle"));
    EXPECT_FALSE(item->dictionary().contains("stillFrames"));

    const QUuid layout = QUuid::createUuid(), frame = QUuid::createUuid();
    QVariantMap dictionary = clipDictionary();
    // The frames are stored in the order 5, 2 and must be read as 2, 5. The one with an id gets a
    // url in the package's stillFrames folder; the one without gets an empty url.
    dictionary.insert("stillFramesInAngle",
        QVariantMap { { uuidText(layout),
            QVariantList { QVariantMap { { "start", 5 }, { "duration", 1 } },
                QVariantMap { { "start", 2 }, { "duration", 1 }, { "uuid", uuidText(frame) } } } } });
    const auto readBack = read(dictionary);
    const auto& frames = readBack->stillFramesInAngle().at(layout);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->start.seconds(), 2);
    EXPECT_EQ(frames[0]->url.toLocalFile(), QDir(package).filePath("stillFrames/" + uuidText(frame)));
    EXPECT_TRUE(frames[1]->url.isEmpty());

    // An image's frames belong to the fixed image layout.
    dictionary.insert("type", 2);
    dictionary.insert("duration", 3);
    const auto image = read(dictionary);
    EXPECT_EQ(image->stillFramesInAngle().count(AngleLayout::imageLayout()->uuid), 1u);

    // A title slide's drawings belong to the fixed still layout; the single-layout key is read only without the
    // per-layout one.
    // One object of one keyframe. The inner list is wrapped in a QVariant: a list brace-initialised from a list is
    // a copy for clang and a list of one list for GCC.
    const QVariantList drawing { QVariant(QVariantList { testLine()->dictionary() }) };
    // Holds both drawing keys, with the per-layout one filed under an arbitrary layout id. A
    // single entry under the still layout shows that the id was replaced and the two keys were not
    // added together.
    const QVariantMap slide { { "type", 3 }, { "duration", 4 },
        { "titleSlideLayout", QVariantMap { { "name", "Plain" }, { "config", QVariantMap() }, { "items", QVariantList() } } },
        { "animatedDrawingInAngle", QVariantMap { { uuidText(layout), drawing } } }, { "animatedDrawing", drawing } };
    const auto title = read(slide);
    ASSERT_TRUE(title && title->animatedDrawingInAngle());
    EXPECT_EQ(title->animatedDrawingInAngle()->size(), 1u);
    EXPECT_EQ(title->animatedDrawingInAngle()->count(AngleLayout::stillImageLayout()->uuid), 1u);
}

TEST_F(PlaylistHighlightDictionary, ATitleSlideDigestNamesAFileOnlyWhenItIsOne)
{
    const QImage content = picture(Qt::red);
    // Title slide pictures are named after a digest of their content, so the record's "image" text
    // doubles as a file name.
    const QString digest = *pictureDigest(content);
    ASSERT_TRUE(QDir().mkpath(QDir(package).filePath("titleSlides")));
    ASSERT_TRUE(writePNG(content, QDir(package).filePath("titleSlides/" + digest + ".png")));
    // A real picture for the "../../outside" case to aim at: that case must fail because of its
    // name, not for want of a file.
    ASSERT_TRUE(writePNG(content, QDir(folder.path()).filePath("outside.png")));
    const QVariantMap layout { { "name", "Plain" }, { "config", QVariantMap() }, { "items", QVariantList() } };
    // The last name is 31 characters of the digest followed by "g", which is no hexadecimal digit.
    // A name that gives no picture is kept in importImageMD5, and the slide itself is still read.
    for (const auto& [name, found] : { std::pair(digest, true), std::pair(QString("../../outside"), false),
             std::pair(digest.toUpper().left(31) + "g", false) }) {
        const QVariantMap dictionary { { "type", 3 }, { "duration", 4 }, { "titleSlideLayout", layout },
            { "titleSlideData", QVariantMap { { "title", "T" }, { "image", name } } } };
        const auto slide = read(dictionary);
        ASSERT_TRUE(slide && slide->titleSlideData) << name.toStdString();
        EXPECT_EQ(slide->titleSlideData->image.has_value(), found) << name.toStdString();
        EXPECT_EQ(slide->titleSlideData->importImageMD5.has_value(), !found) << name.toStdString();
        EXPECT_EQ(slide->name(), "Title slide");
    }
}

TEST_F(PlaylistHighlightDictionary, AGroupImportStopsWhenThePlaylistIsCleanedUp)
{
    const QVariantMap group { { "type", 1 }, { "name", "G" },
        { "children", QVariantList { clipDictionary("A"), clipDictionary("B") } } };
    // The callback runs during the import and marks the playlist as cleaned up. The import then
    // gives null rather than a group with part of its children.
    const auto stopped = PlaylistHighlight::importJSON(
        group, nullptr, project.get(), playlist, [&] { playlist->cleanupCalled = true; });
    EXPECT_FALSE(stopped);
}

TEST_F(PlaylistHighlightDictionary, DuplicatesAreNewItemsWithTheirOwnStillFrames)
{
    // The last argument, the playlist, is null. An item that belongs to no playlist can't be
    // duplicated and gives null.
    const auto loose = PlaylistHighlight::initHighlight("x", Qt::red, std::nullopt, nullptr, 0, 1, project.get(), nullptr, nullptr);
    EXPECT_FALSE(loose->duplicate(false));

    const QUuid id = QUuid::createUuid();
    const QString file = QDir(package).filePath("stillFrames/" + uuidText(id));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(writePNG(picture(Qt::red), file));
    const auto item = clip("A", 3, 9);
    // The frame has an id but no url, so the copy has to find the picture through the id, at
    // stillFrames in the package.
    auto frame = std::make_shared<StillFrameTimeRange>();
    frame->uuid = id;
    item->setStillFramesInAngle({ { QUuid::createUuid(), { frame } } });
    item->addEventNamed("Goal");
    const auto copy = item->duplicate(true);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->uuid, item->uuid);
    EXPECT_EQ(copy->event(), QStringList { "Goal" });
    // A duplicate gets a new frame id with its own file on disk, whereas an item made from a
    // highlight shares the highlight's frame object.
    const auto copied = copy->stillFramesInAngle().begin()->second.front();
    ASSERT_TRUE(copied->uuid);
    EXPECT_NE(*copied->uuid, id);
    EXPECT_TRUE(QFileInfo::exists(copied->url.toLocalFile()));
}

TEST_F(PlaylistHighlightDictionary, StandaloneVideosResolveInsideThePackageOnly)
{
    const QString video = blackVideo(3);
    ASSERT_FALSE(video.isEmpty());
    QTemporaryDir other;
    StandalonePackage standalone(other.path());
    const auto list = Playlist::initWithPlaylistDocument(other.path(), "Clips", &standalone);
    ASSERT_TRUE(QDir().mkpath(QDir(other.path()).filePath("videos")));
    // Placed in the package's root, one level above videos, exactly where "../x.mov" leads from
    // there. The file exists, so it is the name that is refused.
    ASSERT_TRUE(QFile::copy(video, QDir(other.path()).filePath("x.mov")));

    QVariantMap dictionary = clipDictionary();
    dictionary.insert("standaloneFile", "../x.mov");
    dictionary.insert("trimmed", QVariantMap { { "start", 0.25 } });
    const auto outside = PlaylistHighlight::importJSON(dictionary, &standalone, nullptr, list);
    ASSERT_TRUE(outside);
    EXPECT_FALSE(outside->standaloneAngles) << "the file beside the videos folder is not reached";
    EXPECT_EQ(outside->trimmed, TrimRange()) << "a trim needs both ends";

    ASSERT_TRUE(QFile::copy(video, QDir(other.path()).filePath("videos/x.mov")));
    dictionary.insert("trimmed", QVariantMap { { "start", 0.25 }, { "end", 0.5 } });
    const auto inside = PlaylistHighlight::importJSON(dictionary, &standalone, nullptr, list);
    ASSERT_TRUE(inside && inside->standaloneAngles);
    // The record says the clip ends at 2, but the resolved video sets the end: start 1 plus 3 s of
    // video gives 4.
    EXPECT_NEAR(inside->end(), 1 + 3, 1e-6);
    EXPECT_EQ(inside->trimmed, (TrimRange { 0.25, 0.5 }));

    // Written back, the angles name their plain file and the sport travels with them.
    const QVariantMap written = inside->dictionary();
    EXPECT_EQ(written.value("standaloneFile"), "x.mov");
    EXPECT_EQ(written.value("detectedSport"), "Default");
    // Reads the item's own output again to show that the plain file name is enough to find the
    // video a second time.
    const auto again = PlaylistHighlight::importJSON(written, &standalone, nullptr, list);
    ASSERT_TRUE(again && again->standaloneAngles);
    EXPECT_EQ(again->standaloneAngles->videoURLs().size(), 1);
}

} // namespace
