/*
 * Loads playlist records through the import and the project-opening entry points and checks which
 * are accepted, which alerts appear and what lands in the playlist; a second fixture checks which
 * picture files a clean-up removes. Records are JSON objects, mostly built from scratch clips, and
 * are loaded into a new playlist whose completion flag the tests read. A test responder logs each
 * alert and presses the button chosen in `answer`. Loading completes through the event loop, so
 * the tests wait for the answer, or let queued work run, before they look.
 */
#include "PlaylistTestSupport.h"

#include "services/Bundle.h"
#include "tests/common/AlertWatchdog.h"
#include "video/MainVideo.h"
#include "widgets/SkinnedAlert.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTimer>

namespace {

// Fixture for the loading tests. It owns the alert log and the answer, and gives the project a
// video long enough for the short clips that most tests load.
class PlaylistLoading : public PlaylistFixture {
protected:
    void SetUp() override
    {
        PlaylistFixture::SetUp();
        // Clips must end within this length to survive an import; the test about dropped items
        // lowers it to 120.
        project->mainVideo()->setMaxVideoTime(1000);
        // The responder is global and captures this fixture, so TearDown has to remove it before
        // the fixture is gone.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts << alert.text();
            failIfLeftOpen(alert);
            // The press is queued, so it happens from the event loop and not inside the responder.
            // Using the alert as context cancels the press if the alert is destroyed first. The
            // index is copied now, so a later change of `answer` affects later alerts only.
            QTimer::singleShot(0, &alert, [&alert, index = answer] {
                // Clamps to the last button: a notice with a single button gets index 0 although
                // `answer` is 1.
                alert.pressButton(std::min(index, int(alert.alertButtons().size()) - 1));
            });
        });
    }
    void TearDown() override
    {
        SkinnedAlert::setTestResponder({});
        Bundle::registerMainInfo({});
    }

    // Sets the version the application believes it is running as. This information is global too,
    // and TearDown clears it.
    static void runAs(const QString& version)
    {
        Bundle::registerMainInfo({ { QStringLiteral("CFBundleShortVersionString"), version },
            { QStringLiteral("CFBundleVersion"), QStringLiteral("456") } });
    }

    // The record of `items` (made in a scratch playlist) under `name`, written by `version` when given.
    QJsonObject record(std::initializer_list<std::shared_ptr<PlaylistHighlight>> items,
        const std::optional<QString>& version = std::nullopt, const QJsonValue& name = "Set pieces")
    {
        QJsonArray list;
        for (const auto& item : items)
            list.append(item->jsonObject(false, false));
        // The name is a JSON value and not a string, so a test can store a number there and get a
        // record that must be refused.
        QJsonObject result { { "name", name }, { "highlights", list } };
        if (version)
            result.insert("version", QJsonObject { { "application", QJsonObject { { "version", *version } } } });
        return result;
    }

    // Loads through `load` into a new playlist; the completion's answers, once it ends (or, where none is to
    // come, once the queued work ran).
    struct Loaded {
        std::shared_ptr<Playlist> playlist;
        // Empty until the completion is called, which keeps "failed" (false) apart from "never
        // answered".
        std::optional<bool> ok;
    };
    // Pass `answers` as false where no completion may come: the event loop then runs for a fixed
    // time, so that a wrong call would have a chance to show up in `ok`.
    template <typename Load>
    Loaded loadWith(Load load, const QJsonObject& record, bool answers = true, int timeoutMs = 30000)
    {
        Loaded loaded { Playlist::initWithDocument("Import.Qorlplaylist", "playlist", project.get()), std::nullopt };
        load(record, loaded.playlist, [&](bool ok) { loaded.ok = ok; });
        if (answers)
            waitUntil([&] { return loaded.ok.has_value(); }, timeoutMs);
        else
            spinEventLoop(200);
        return loaded;
    }

    // Compared as a whole text, so it must equal the alert's wording letter for letter.
    const QString newerQuestion = "This playlist was build in a newer version of Qorl. Please update your Qorl to "
                                  "make sure that the playlist will work as expected. Do you want to open it anyway?";
    QStringList alerts;
    int answer = 1; // "No"
};

TEST_F(PlaylistLoading, ANewerMajorOrMinorVersionAsksFirst)
{
    // One running version against one stored version; `stored` empty means that the record carries
    // no version at all.
    struct Case {
        const char* running;
        std::optional<QString> stored;
        bool asks;
    };
    // Only major and minor decide. 3.2.0 against 3.2.7 differs in the last part and asks nothing;
    // 3.1.5 against 3.2.1 asks; 2.9.9 against 3.0.0 asks because the major number outranks the
    // minor. The bracketed build number does not disturb the reading, and a text that is no
    // version counts like a missing one.
    const std::vector<Case> cases {
        { "3.2.0", QString("3.2.7 (900)"), false },
        { "3.2.9", QString("3.2.1 (100)"), false },
        { "3.1.5", QString("3.2.1 (100)"), true },
        { "2.9.9", QString("3.0.0"), true },
        { "3.1.5", QString("unknown"), false },
        { "3.1.5", std::nullopt, false },
    };
    for (const auto& c : cases) {
        runAs(c.running);
        alerts.clear();
        const auto loaded = loadWith(&Playlist::loadForImport, record({ clip("A", 0, 1) }, c.stored));
        EXPECT_EQ(alerts.contains(newerQuestion), c.asks) << c.running;
        ASSERT_TRUE(loaded.ok) << c.running;
        EXPECT_EQ(*loaded.ok, !c.asks) << "declined: the import fails";
        // `answer` is still 1 here, so each question is declined and the playlist must stay empty.
        EXPECT_EQ(loaded.playlist->highlights().size(), c.asks ? 0u : 1u);
    }

    // Opening a project never asks; "Yes" loads.
    runAs("3.1.0");
    alerts.clear();
    EXPECT_TRUE(*loadWith(&Playlist::loadForProjectOpen, record({ clip("A", 0, 1) }, QString("9.0.0"))).ok);
    EXPECT_TRUE(alerts.isEmpty());
    // Button 0 is "Yes".
    answer = 0;
    const auto agreed = loadWith(&Playlist::loadForImport, record({ clip("A", 0, 1) }, QString("9.0.0")));
    EXPECT_TRUE(*agreed.ok);
    EXPECT_EQ(agreed.playlist->name(), "Set pieces");
    EXPECT_EQ(alerts, QStringList({ newerQuestion }));
}

TEST_F(PlaylistLoading, ARecordWithoutATextNameIsRefused)
{
    // The name is the number 12, so the record is complete but for a name that is text.
    const auto imported = loadWith(&Playlist::loadForImport, record({ clip("A", 0, 1) }, std::nullopt, 12));
    ASSERT_TRUE(imported.ok);
    EXPECT_FALSE(*imported.ok);
    // Unlike an import, which reports false, a refused project opening stays silent, hence the
    // wait without an answer.
    const auto opened = loadWith(&Playlist::loadForProjectOpen, record({ clip("A", 0, 1) }, std::nullopt, 12), false);
    EXPECT_FALSE(opened.ok) << "project opening: nothing is called";
    // The playlist keeps the name it was created with, so nothing of the record was taken over.
    EXPECT_EQ(opened.playlist->name(), "playlist");
}

// A record with more items than the limit, or groups nested deeper, is refused before any item is built; at the
// limits it loads.
TEST_F(PlaylistLoading, ARecordBeyondItsCountLimitsIsRefusedWhole)
{
    // Entries that are no objects count towards the limit as any entry does, and loading passes over them without
    // building or logging anything: the record at the limit loads in a moment.
    const auto many = [](qsizetype count) {
        QJsonArray list;
        for (qsizetype index = 0; index < count; ++index)
            list.append(QJsonValue());
        return list;
    };
    // Builds from the inside out: depth 1 is one empty object, and each round wraps the list in
    // another group. For a depth of 3 the loop runs twice and gives three levels.
    const auto nested = [](int depth) {
        QJsonArray list { QJsonObject {} };
        for (int level = 1; level < depth; ++level)
            list = QJsonArray { QJsonObject { { "children", list } } };
        return list;
    };
    struct Case {
        const char* what;
        QJsonArray entries;
        bool loads;
    };
    const std::vector<Case> cases {
        { "items at the limit", many(Playlist::maximumItemCount), true },
        { "one item more", many(Playlist::maximumItemCount + 1), false },
        { "groups at the depth limit", nested(Playlist::maximumGroupDepth), true },
        { "one level deeper", nested(Playlist::maximumGroupDepth + 1), false },
    };
    for (const auto& each : cases) {
        const QJsonObject stored { { "name", "Big" }, { "highlights", each.entries } };
        // The check is also called directly: it returns a value just when a limit is exceeded, and
        // the import must agree with it.
        EXPECT_EQ(Playlist::countsBeyondLimits(stored).has_value(), !each.loads) << each.what;
        const auto loaded = loadWith(&Playlist::loadForImport, stored);
        ASSERT_TRUE(loaded.ok) << each.what;
        EXPECT_EQ(*loaded.ok, each.loads) << each.what;
    }
}

TEST_F(PlaylistLoading, AnImportDropsItemsOutsideTheVideoWithoutUndoAndSaysSo)
{
    // With the end at 120, "late" (100 to 130) starts inside the video but is still dropped
    // because it ends outside. The image is kept although it was made with 200.
    project->mainVideo()->setMaxVideoTime(120);
    const auto group = header("Corners");
    adopt(group, { clip("late corner", 125, 130) });
    const auto image = PlaylistHighlight::initImage(std::nullopt, QUuid::createUuid(), "Board", Qt::black, playlist, 200);
    // Building the scratch group may leave undo steps. They are cleared so that the later
    // `canUndo` speaks for the import alone.
    undo().removeAllActions();
    const auto loaded = loadWith(
        &Playlist::loadForImport, record({ clip("early", 10, 20), clip("late", 100, 130), group, image }));
    ASSERT_TRUE(loaded.ok);
    EXPECT_TRUE(*loaded.ok);
    EXPECT_EQ(names(loaded.playlist->highlights()), QStringList({ "early", "Corners", "Board" }));
    EXPECT_TRUE(loaded.playlist->highlights()[1]->children().empty()) << "an emptied group stays";
    EXPECT_EQ(alerts, QStringList({ "Not all highlights in the playlist could be imported due to time issues. Make "
                                    "sure that the playlist matches the total movie duration!" }));
    // After a loss the clean-up stays off, so `cleanupImages` would not delete pictures that only
    // the dropped items used. The shortened playlist is still marked for saving.
    EXPECT_FALSE(loaded.playlist->shouldCleanup);
    EXPECT_TRUE(loaded.playlist->shouldSave);
    EXPECT_FALSE(undo().canUndo());

    alerts.clear();
    const auto inside = loadWith(&Playlist::loadForImport, record({ clip("early", 10, 20) }));
    EXPECT_TRUE(inside.playlist->shouldCleanup);
    EXPECT_TRUE(alerts.isEmpty());
    // A project opening checks nothing.
    const auto opened = loadWith(&Playlist::loadForProjectOpen, record({ clip("late", 100, 130) }));
    // The same clip from 100 to 130 that the import dropped is kept here.
    EXPECT_EQ(opened.playlist->highlights().size(), 1u);
    EXPECT_FALSE(opened.playlist->shouldCleanup);
}

TEST_F(PlaylistLoading, ACloseDuringTheLoadStopsItAndNothingCompletes)
{
    QJsonArray many;
    // One clip is serialised once and repeated 3000 times, which makes the load long enough to be
    // still under way when the close arrives.
    const auto one = clip("Clip", 1, 2)->jsonObject(false, false);
    for (int index = 0; index < 3000; ++index)
        many.append(one);
    const auto list = Playlist::initWithDocument("Long.Qorlplaylist", "playlist", project.get());
    bool completed = false;
    Playlist::loadForProjectOpen(QJsonObject { { "name", "Long" }, { "highlights", many } }, list,
        [&](bool) { completed = true; });
    list->cleanupImages(); // what a closing project does
    // Waiting ends the load itself; running the event loop afterwards would deliver a completion
    // that was already queued. Both are needed before `completed` can be trusted to stay false.
    list->waitForLoad();
    spinEventLoop(100);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(list->highlights().empty());
    EXPECT_FALSE(list->shouldSave);
}

// Fixture for the picture clean-up, which works on real files in the package's images folder. The
// folder carries the playlist's file name, so playlists with the same file name share it.
class PlaylistCleanup : public PlaylistFixture {
protected:
    QString imagesFolder() const { return QDir(package).filePath("images/Match.Qorlplaylist"); }
    void makeFiles(const QStringList& files) const
    {
        ASSERT_TRUE(QDir().mkpath(imagesFolder()));
        for (const QString& name : files) {
            // The files stay empty: the clean-up is judged by names alone here.
            QFile file(QDir(imagesFolder()).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    // Sorted by name, so that lists can be compared directly.
    QStringList files() const { return QDir(imagesFolder()).entryList(QDir::Files, QDir::Name); }
};

TEST_F(PlaylistCleanup, OnlyUnusedPicturesGoAndOnlyOnce)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    const auto group = header("G");
    top({ group });
    // The picture in use belongs to an item inside a group, so a search of the top level alone
    // would miss it and delete the file.
    adopt(group, { PlaylistHighlight::initImage(std::nullopt, a, "A", Qt::black, playlist, 5) });
    makeFiles({ uuidText(a) + ".png", uuidText(b) + ".png", "old.png" });

    // This playlist has no items, so all three files are unused from its view; only
    // `shouldCleanup` being false protects them.
    const auto kept = Playlist::initWithDocument("Match.Qorlplaylist", "Kept", project.get());
    kept->cleanupImages(); // shouldCleanup false: nothing goes
    EXPECT_EQ(files().size(), 3);

    playlist->shouldCleanup = true;
    playlist->cleanupImages();
    EXPECT_EQ(files(), QStringList({ uuidText(a) + ".png" }));
    makeFiles({ "new.png" });
    playlist->cleanupImages();
    // The two are the picture in use and new.png, which no item uses and a second run would have
    // removed.
    EXPECT_EQ(files().size(), 2) << "the second clean-up does nothing";
    // After its clean-up the playlist has no search engine any more, so callers must check the
    // pointer.
    EXPECT_FALSE(playlist->searchReplace());

    // A playlist without a file name never cleans the images folder itself.
    const QString loose = QDir(package).filePath("images/loose.png");
    QFile(loose).open(QIODevice::WriteOnly);
    // The empty file name leaves no folder of its own below images, where loose.png lies.
    const auto nameless = Playlist::initWithDocument("", "Nameless", project.get());
    nameless->shouldCleanup = true;
    nameless->cleanupImages();
    EXPECT_TRUE(QFileInfo::exists(loose));
}

} // namespace
