/*
 * Runs whole uploads and a download through the real forms, export and transport, with only the
 * service faked. A generated video becomes a layout, a composition and an upload form; the form
 * adds a row to the shared display, and the tests wait on that row before they look at what the
 * service received. The last test feeds the uploaded data back through the download browser, opens
 * the resulting project and plays it. The fixture supplies the temporary folder, database and
 * login that all of this needs.
 */
#include "app/ui/AnalyserViewController.h"
#include "app/ui/ApplicationMenus.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "cloud/HeskDownloadRow.h"
#include "cloud/ui/HeskDownloadProjectViewController.h"
#include "cloud/ui/HeskDownloadProjectWindowController.h"
#include "cloud/ui/HeskUploadProjectViewController.h"
#include "cloud/ui/HeskUploadVideoViewController.h"
#include "cloud/ui/SkinnedHeskWindows.h"
#include "export/AngleLayoutPlayerItem.h"
#include "export/ExportSerialGroups.h"
#include "media/Composition.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/ProjectDocument.h"
#include "services/CoreDataController.h"
#include "tests/cloud/HeskUploadTestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/ui/PlayerViewCustom.h"
#include "video/ui/VideoViewController.h"
#include "widgets/PaneContainer.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUuid>

namespace {

using Request = FakeHeskService::Request;
using Response = FakeHeskService::Response;

// ffprobe's streams of a file.
QJsonArray probedStreams(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"), { "-v", "error", "-show_streams", "-of", "json", path });
    // A program that cannot start or does not finish in time gives an empty list, so the caller
    // has to check that it saw the streams it wants.
    if (!process.waitForFinished(scaledMs(30000)))
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object().value("streams").toArray();
}

class HeskUploadEndToEndTest : public HeskUploadTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because it empties the secret store and resets the api; the
        // login below would otherwise be wiped.
        HeskUploadTest::SetUp();
        if (!MediaFixtures::ffmpegAvailable())
            GTEST_SKIP() << "ffmpeg is not installed";
        ASSERT_TRUE(folder.isValid());
        database = std::make_shared<CoreDataController>(folder.filePath(QStringLiteral("Documents")), 0);
        CoreDataController::setShared(database);
        // The reply is handed straight to the api, which logs in without a request. Its
        // organisation has exchange on and one user, who becomes the recipient in the video test.
        HeskApi::shared().handleLoginReply(QJsonObject { { "token", "secret-token" },
            { "object",
                QJsonObject { { "_id", "user/1" }, { "firstName", "Ada" }, { "lastName", "Lind" },
                    { "email", "ada@example.test" },
                    { "organisations",
                        QJsonArray {
                            QJsonObject { { "_id", "organisations/12" }, { "name", "Rowing" }, { "exchange", true },
                                { "users",
                                    QJsonArray { QJsonObject { { "_id", "users/7" }, { "firstName", "Zoe" },
                                        { "lastName", "Berg" }, { "email", "zoe@example.test" } } } } } } } } } });
    }
    void TearDown() override
    {
        HeskUploadTest::TearDown();
        // Export work may still be winding down after a test. The wait gives it time to finish
        // before the shared database is taken away.
        waitUntil([] { return exportSerialGroup().count() == 0; });
        CoreDataController::setShared(nullptr);
    }

    // One angle over a generated 4 s video with sound, in a single layout; none when the video does not open.
    std::shared_ptr<AngleLayout> singleLayout()
    {
        // A test picture and a 440 Hz tone, 4 s at 25 frames a second and so about 100 frames. Its
        // 640x360 size is smaller than the uploaded movie's, which makes the scaling visible.
        const QString source = MediaFixtures::generated(QStringLiteral("upload-640x360.mp4"),
            { "-f", "lavfi", "-i", "testsrc=s=640x360:r=25:d=4", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=48000:duration=4", "-c:v", "libx264", "-preset", "ultrafast",
                "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest" });
        const QString videos = folder.filePath(QStringLiteral("Match.qorl/videos"));
        const QString copied = QDir(videos).filePath(QStringLiteral("match.mp4"));
        // QFile::copy does not overwrite, so a second call within the same test would find the
        // file in place and return null.
        if (!QDir().mkpath(videos) || !QFile::copy(source, copied))
            return nullptr;
        // Kept in the fixture and not in a local, so that the angles live on after this method
        // returns the layout.
        angles = Angles::create(false);
        auto video = AngleVideo::open(copied, 0, 0, 0, true);
        if (!video)
            return nullptr;
        auto camera = Angle::create(videos, QStringLiteral("Angle"), QUuid::createUuid(), { video });
        angles->append(camera);
        auto layout = std::make_shared<AngleLayout>(QStringLiteral("single"),
            std::vector<AnglePosition> { AnglePosition::withNewTrackIDs(camera, 0, 0, true) });
        layout->videoSize = QSize(640, 360);
        layout->width = 1;
        layout->height = 1;
        return layout;
    }

    // "Final": a row "Attack" with one highlight and a playlist "Best of", over the single layout's video.
    void makeProject(ProjectDocument& project, HeskUploadVideo& video)
    {
        // The assertions here return from this method alone. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE, or they would go on with a half-built project.
        const std::shared_ptr<AngleLayout> layout = singleLayout();
        ASSERT_NE(layout, nullptr);
        const std::shared_ptr<Composition> composition = layout->composition();
        ASSERT_NE(composition, nullptr);
        // The composition goes along with the player item made from it, so the upload has both at
        // hand.
        video = HeskUploadVideo { PlayerItem::create(*composition, layout->videoComposition(composition)), composition,
            std::nullopt };
        // Saving gives the document its name: display name "Final" comes from the file and is what
        // the forms later send.
        ASSERT_FALSE(projecttest::saveAs(project, folder.filePath("Final.Qorlproject")));
        const auto attack = project.timeline()->addRow("Attack", Qt::red, false);
        // The highlight runs from second 1 to second 2, well within the 4 s of video.
        attack->addHighlight(std::make_shared<Highlight>(attack, 1, 2));
        const auto playlist = project.createPlaylist("Best of");
        ASSERT_TRUE(playlist);
        playlist->setHighlights({ PlaylistHighlight::initHighlight(
            "Goal", Qt::red, std::nullopt, nullptr, 1, 2, &project, nullptr, playlist) });
    }

    // Declared first and so destroyed last, after the database and angles whose files lie inside
    // it.
    QTemporaryDir folder;
    std::shared_ptr<CoreDataController> database;
    std::shared_ptr<Angles> angles;
};

TEST_F(HeskUploadEndToEndTest, threeHighlightsFromTheFormReachTheServiceAsH264And720pWithAacAndTheMeta)
{
    const std::shared_ptr<AngleLayout> layout = singleLayout();
    ASSERT_NE(layout, nullptr);
    std::vector<std::shared_ptr<HighlightProtocol>> clips;
    // The ranges last 0.6, 0.5 and 0.8 s, so the joined movie holds about 1.9 s taken from three
    // separate places of the source.
    for (const auto& [start, end] : { std::pair { 0.2, 0.8 }, std::pair { 1.5, 2.0 }, std::pair { 2.8, 3.6 } }) {
        auto clip = std::make_shared<Highlight>(nullptr, start, end);
        // These highlights belong to no row, so the pinned layout is what gives each of them its
        // picture.
        clip->setPinnedAngleLayout(layout);
        clips.push_back(clip);
    }
    const SubVideoHighlight::List entries = SubVideoHighlight::wrap(clips);
    AngleLayoutPlayerItem played(clips);
    const std::shared_ptr<PlayerItem> item = played.makeComposition(false);
    ASSERT_NE(item, nullptr);

    QByteArray received;
    // The handler stores the body while the test's own thread is busy waiting. Both the buffer and
    // the mutex are declared before the service, so they outlive the handler that refers to them.
    std::mutex mutex;
    FakeHeskService service([&](const Request& request) {
        if (request.target == QLatin1String("/upload/data")) {
            std::lock_guard lock(mutex);
            received = request.body;
        }
        // Each request gets the same empty object, which is enough for the upload to carry on from
        // one step to the next.
        return Response { 200, "application/json", "{}" };
    });
    route(service);

    // Must be on before the form uploads, because the check for an aac stream below depends on it.
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::Hesk::HeskIncludeAudio), true);
    HeskUploadVideoViewController form;
    form.configure(HeskUploadVideo { item, nullptr, entries }, "Three goals", {});
    form.descriptionText()->setText("Set pieces");
    form.usersAndGroups()->setCurrentCell(0, 1);
    // Takes over the current cell as a recipient. Row 0 is the organisation's one user, who
    // appears in the posted meta as "users/7".
    form.selectedUserOrGroup();
    form.upload();
    ASSERT_EQ(display.rows().size(), 1u);
    // The row is already in the display when upload returns, so it can be fetched without waiting.
    const auto* row = dynamic_cast<const HeskUploadRow*>(display.rows().front().get());
    ASSERT_NE(row, nullptr);
    // Waiting for an error as well as for success ends a failed upload at once, and the status
    // then tells the reason instead of a bare time-out.
    ASSERT_TRUE(waitUntil([&] { return row->done || row->error; }, 180000)) << row->status().toStdString();
    ASSERT_TRUE(row->done) << row->status().toStdString();

    const QString uploaded = folder.filePath(QStringLiteral("uploaded.mp4"));
    {
        // The lock covers just the writing of the file, and it is released even when the assertion
        // returns early.
        std::lock_guard lock(mutex);
        ASSERT_TRUE(writeTestFile(uploaded, received));
    }
    // Without these flags a file with no streams, or a failed probe, would run through the loop
    // without a single check and pass.
    bool h264 = false;
    bool aac = false;
    for (const QJsonValue& value : probedStreams(uploaded)) {
        const QJsonObject stream = value.toObject();
        if (stream.value("codec_type") == QLatin1String("video")) {
            EXPECT_EQ(stream.value("codec_name"), QStringLiteral("h264"));
            EXPECT_EQ(stream.value("width").toInt(), 1280);
            EXPECT_EQ(stream.value("height").toInt(), 720);
            h264 = true;
        } else if (stream.value("codec_type") == QLatin1String("audio")) {
            EXPECT_EQ(stream.value("codec_name"), QStringLiteral("aac"));
            aac = true;
        }
    }
    EXPECT_TRUE(h264 && aac) << "the service received a movie with video and sound";

    std::vector<Request> posts;
    for (const Request& request : service.requests())
        if (request.target == QLatin1String("/upload/post"))
            posts.push_back(request);
    // An upload makes several requests, but the meta must be posted once; a second post would mean
    // the video was registered twice.
    ASSERT_EQ(posts.size(), 1u);
    // Whole objects are compared, so an extra key fails just as a missing one does, while the
    // order of keys plays no part. No folder was chosen, and the organisation's own identifier
    // stands in for it.
    EXPECT_EQ(heskBody(posts[0]),
        QJsonObject({ { "name", "Three goals" }, { "description", "Set pieces" },
            { "organisation", "organisations/12" }, { "folder", "organisations/12" },
            { "users", QJsonArray { "users/7" } }, { "groups", QJsonArray() }, { "sendNotifications", true } }));
}

TEST_F(HeskUploadEndToEndTest, aProjectFromItsFormReachesTheServiceWithItsTimelineAndPlaylists)
{
    HeskUploadVideo video;
    ProjectDocument project;
    ASSERT_NO_FATAL_FAILURE(makeProject(project, video));

    FakeHeskService service([](const Request&) { return Response { 200, "application/json", "{}" }; });
    route(service);
    // Replaces the login from SetUp. This organisation has analyser and upload on, the two
    // switches with which a project upload is offered.
    HeskApi::shared().handleLoginReply(QJsonObject { { "token", "secret-token" },
        { "object",
            QJsonObject { { "_id", "user/1" }, { "firstName", "Ada" }, { "lastName", "Lind" },
                { "email", "ada@example.test" },
                { "organisations",
                    QJsonArray { QJsonObject { { "_id", "organisations/12" }, { "name", "Rowing" },
                        { "analyser", true }, { "upload", true } } } } } } });
    HeskUploadProjectViewController form;
    form.configure(HeskUploadProject { video, project.timeline(), project.playlists() }, project.displayName());
    // Unchecked before the upload, and expected again as false in the posted meta.
    form.explicitPermissionsBox()->setChecked(false);
    form.upload();
    ASSERT_EQ(display.rows().size(), 1u);
    const auto* row = dynamic_cast<const HeskUploadRow*>(display.rows().front().get());
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(waitUntil([&] { return row->done || row->error; }, 180000)) << row->status().toStdString();
    ASSERT_TRUE(row->done) << row->status().toStdString();
    // The display keeps the statuses a row went through. The row has moved on by now, so the
    // intermediate step can be found only in that history.
    const auto statuses = display.statuses(row);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Creating project on Hestavel"), statuses.end());

    std::vector<Request> posts;
    for (const Request& request : service.requests())
        if (request.target == QLatin1String("/upload/post"))
            posts.push_back(request);
    ASSERT_EQ(posts.size(), 1u);
    const QJsonObject meta = heskBody(posts[0]);
    EXPECT_EQ(meta.value("name"), "Final");
    EXPECT_EQ(meta.value("createProject"), true);
    EXPECT_EQ(meta.value("explicitPermissions"), false);
    // A missing key at any depth gives an undefined value and ends in a failed comparison, not in
    // a crash.
    EXPECT_EQ(meta.value("timeline").toObject().value("rows").toArray().first().toObject().value("name"), "Attack");
    const QJsonArray playlists = meta.value("playlists").toArray();
    ASSERT_EQ(playlists.size(), 1);
    EXPECT_EQ(playlists[0].toObject().value("name"), "Best of");
    EXPECT_EQ(playlists[0].toObject().value("highlights").toArray().size(), 1);
    project.close();
}

TEST_F(HeskUploadEndToEndTest, anUploadedProjectDownloadsBackThroughTheBrowserAndOpensWithItsContent)
{
    HeskUploadVideo video;
    ProjectDocument project;
    ASSERT_NO_FATAL_FAILURE(makeProject(project, video));

    // The browser will list this one project. It bears the uploaded project's name, while its
    // content comes from what the upload sent.
    const QJsonObject organisation { { "_id", "organisations/12" }, { "name", "Rowing" }, { "analyser", true },
        { "upload", true }, { "download", true },
        { "projects", QJsonArray { QJsonObject { { "_id", "projects/9" }, { "name", "Final" } } } } };
    const QJsonObject login { { "token", "secret-token" },
        { "object",
            QJsonObject { { "_id", "user/1" }, { "firstName", "Ada" }, { "lastName", "Lind" },
                { "email", "ada@example.test" }, { "organisations", QJsonArray { organisation } } } } };

    // The service keeps what the upload sent and hands it back to the download.
    std::mutex mutex;
    // Filled by the upload's post and read by the later download request, so the download depends
    // on the upload having finished first.
    QJsonObject meta;
    const QString stored = folder.filePath("stored.mp4");
    // The first two branches store, the others replay. For the download, the first answer carries
    // the file's identifier with the kept timeline and playlists; the next gives the token
    // "stored" and the type "mp4", which together form the path "/storage/stored.mp4" answered
    // from the stored movie.
    FakeHeskService service([&](const Request& request) {
        std::lock_guard lock(mutex);
        if (request.target == QLatin1String("/upload/data"))
            writeTestFile(stored, request.body);
        else if (request.target == QLatin1String("/upload/post"))
            meta = heskBody(request);
        else if (request.target == QLatin1String("/download/pre"))
            return Response { 200, "application/json",
                heskJson(
                    { { "project", QJsonObject { { "file", QJsonArray { QJsonObject { { "_id", "files/1" } } } } } },
                        { "timeline", meta.value("timeline") }, { "playlists", meta.value("playlists") } }) };
        else if (request.target == QLatin1String("/download/data"))
            return Response { 200, "application/json", heskJson({ { "accesstoken", "stored" }, { "type", "mp4" } }) };
        else if (request.target == QLatin1String("/storage/stored.mp4"))
            return Response { 200, "video/mp4", {}, stored };
        else if (request.target == QLatin1String("/login"))
            return Response { 200, "application/json", heskJson(login) };
        // Reached after the two storing branches as well, so an upload request is answered with an
        // empty object once its data is kept.
        return Response { 200, "application/json", "{}" };
    });
    route(service);
    HeskApi::shared().handleLoginReply(login);
    HeskUploadProjectViewController form;
    form.configure(HeskUploadProject { video, project.timeline(), project.playlists() }, project.displayName());
    form.explicitPermissionsBox()->setChecked(false);
    form.upload();
    ASSERT_EQ(display.rows().size(), 1u);
    // Holds the row itself, so that it stays valid while the display gains a second one later.
    const auto upload = display.rows().front();
    ASSERT_TRUE(waitUntil([&] { return upload->done || upload->error; }, 180000)) << upload->status().toStdString();
    ASSERT_TRUE(upload->done) << upload->status().toStdString();
    // Closed before the download, so that what is checked later comes from the downloaded file and
    // not from the document still in memory.
    project.close();

    // Back through the menu's command, the browser and the export queue.
    HeskWindows::install(std::make_unique<SkinnedHeskWindows>());
    HeskApi::shared().storeToken("secret-token");
    const QString downloads = folder.filePath("Downloads");
    ASSERT_TRUE(QDir().mkpath(downloads));
    // Set before the command runs, so the project lands in the test's own folder.
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::Hesk::HeskDownloadLocation), downloads);
    QMenu fileMenu;
    ApplicationMenus::addNewDocumentItems(&fileMenu);
    // Found by its object name, which does not change with the title or language of the menu.
    QAction* downloadItem = fileMenu.findChild<QAction*>(QStringLiteral("downloadHeskAProject"));
    ASSERT_NE(downloadItem, nullptr);
    downloadItem->trigger();
    // The cast holds because the installed object was created as this very type a few lines above.
    auto* windows = static_cast<SkinnedHeskWindows*>(HeskWindows::shared());
    // The window need not exist when the trigger returns, and its list fills later still, hence
    // two separate waits.
    ASSERT_TRUE(waitUntil([&] { return windows->downloadProjectWindowController() != nullptr; }));
    HeskDownloadProjectViewController* browser = windows->downloadProjectWindowController()->downloadViewController();
    ASSERT_TRUE(waitUntil([&] { return browser->projects()->rowCount() == 1; }));
    // The check mark selects the project for download, so it has to be set before the button is
    // clicked.
    browser->projects()->item(0, 0)->setCheckState(Qt::Checked);
    browser->downloadButton()->click();
    // The finished upload keeps its row, which makes the download the second and last one.
    ASSERT_EQ(display.rows().size(), 2u);
    const auto download = display.rows().back();
    EXPECT_EQ(download->kindTitle(), "Download");
    ASSERT_TRUE(waitUntil([&] { return download->done || download->error; }, 60000))
        << download->status().toStdString();
    ASSERT_TRUE(download->done) << download->status().toStdString();
    HeskWindows::install(nullptr);
    Preferences::remove(QString::fromLatin1(PreferenceIdentifier::Hesk::HeskDownloadLocation));

    // The file name follows the name in the project list, with the extension of a saved project.
    projecttest::Opened opened = projecttest::open(QDir(downloads).filePath("Final.Qorlproject"));
    ASSERT_TRUE(opened.document) << (opened.error ? opened.error->localizedDescription().toStdString() : "");
    EXPECT_TRUE(opened.timelineLoaded);
    const auto& rows = opened.document->timeline()->rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->name(), "Attack");
    // One row with one highlight matches what makeProject put in, so nothing was lost or doubled
    // on the way through the service.
    EXPECT_EQ(rows[0]->highlights().size(), 1u);
    // The playlists are read off the main thread beside the timeline, and may come after it.
    waitUntil([&] { return !opened.document->playlistsAreLoading(); });
    ASSERT_EQ(opened.document->playlists().size(), 1u);
    EXPECT_EQ(opened.document->playlists()[0]->name(), "Best of");
    // The source lasts 4 s; the margin leaves room for small differences from encoding while still
    // ruling out a cut or empty video.
    EXPECT_GT(opened.document->angles()->duration(), 3.0);

    // In its project window the downloaded video plays.
    opened.document->makeWindowControllers();
    opened.document->showWindows();
    MainWindowController* controller = SkinnedProjectWindows::mainWindowController(*opened.document);
    ASSERT_NE(controller, nullptr);
    auto* pane = qobject_cast<VideoViewController*>(controller->contentViewController()->videoPane()->content());
    ASSERT_NE(pane, nullptr);
    // A first picture shows that the video opened and decodes. It is awaited before playback
    // starts, so loading time does not count against the check on the clock.
    ASSERT_TRUE(waitUntil([&] { return !pane->mainVideoPlayer()->currentImage().isNull(); }, 30000));
    const double before = pane->mainPlayer()->currentTime().seconds();
    pane->mainPlayer()->setRate(1);
    // The position must move by more than half a second from where it stood, which a player stuck
    // on its first picture cannot do.
    EXPECT_TRUE(waitUntil([&] { return pane->mainPlayer()->currentTime().seconds() > before + 0.5; }, 30000))
        << "the downloaded video plays";
    // Playback is stopped before the document and its windows go away.
    pane->mainPlayer()->setRate(0);
    opened.document->close();
}

} // namespace
