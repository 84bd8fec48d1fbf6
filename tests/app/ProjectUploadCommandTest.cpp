#include "app/ui/ApplicationMenus.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "cloud/HeskApi.h"
#include "cloud/HeskWindows.h"
#include "platform/PropertyList.h"
#include "playlist/Playlist.h"
#include "project/ProjectDocument.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "tests/video/VideoTestSupport.h"
#include "widgets/SkinnedAlert.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace {

// The cloud windows asked for: the login succeeds at once, the project forms are recorded.
class RecordingHeskWindows : public HeskWindows {
public:
    explicit RecordingHeskWindows(std::vector<std::pair<HeskUploadProject, QString>>& projects)
        : m_projects(projects)
    {
    }
    void showLoginWindow(std::function<void(bool)> completion) override { completion(true); }
    void showUploadVideoWindow(HeskUploadVideo, const QString&, QPointer<QObject>) override { }
    void showUploadProjectWindow(HeskUploadProject project, const QString& name) override
    {
        m_projects.emplace_back(std::move(project), name);
    }
    void showDownloadProjectWindow() override { ++downloadWindows; }

    int downloadWindows = 0;

private:
    // A reference, because the recorder itself is handed over to HeskWindows::install; the test
    // keeps the list and reads it there. The list must outlive the recorder's use.
    std::vector<std::pair<HeskUploadProject, QString>>& m_projects;
};

struct ProjectUploadCommand : PackageFixture {
    std::shared_ptr<ProjectDocument> document;
    std::vector<std::pair<HeskUploadProject, QString>> forms;

    void SetUp() override
    {
        PackageFixture::SetUp();
        SKIP_WITHOUT_FFMPEG();
        useOwnDefaults();
        HeskApi::shared().resetForTesting();
        HeskWindows::install(std::make_unique<RecordingHeskWindows>(forms));
        // An alert during these tests counts as a failure and puts its text in the test log.
        SkinnedAlert::setTestResponder([](SkinnedAlert& alert) { ADD_FAILURE() << alert.text().toStdString(); });
        // The name must match the "filename" entry in the property list below.
        addVideoFile(MediaFixtures::indexedMp4(), QStringLiteral("match.mp4"));
        const QVariantMap video { { "filename", "match.mp4" }, { "start", 0.0 }, { "trimStart", 0.0 },
            { "trimEnd", 0.0 } };
        const QVariantList angles { QVariantMap { { "uuid", "6F1C3C0B-8C57-4E0E-9D4C-2B4C3F0A9E11" },
            { "title", "Main" }, { "videos", QVariantList { video } }, { "rotateAngle", 0.0 } } };
        // An empty optional means the write succeeded. The list has to be on disk before the
        // package is opened.
        ASSERT_EQ(
            PropertyList::writeFile(package + "/project.plist", QVariantMap { { "angles", angles } }), std::nullopt);
        projecttest::Opened opened = projecttest::open(package);
        ASSERT_TRUE(opened.document) << (opened.error ? opened.error->localizedDescription().toStdString() : "");
        document = opened.document;
    }
    void TearDown() override
    {
        // gtest also runs TearDown after a fatal failure in SetUp, so the document may still be
        // null here.
        if (document) {
            // Pending writes finish before the document closes and before the base fixture's own
            // teardown.
            document->waitForPendingWrites();
            document->close();
        }
        document.reset();
        HeskWindows::install(nullptr);
        SkinnedAlert::setTestResponder({});
        PackageFixture::TearDown();
    }
};

} // namespace

TEST_F(ProjectUploadCommand, handsTheCurrentLayoutsVideoTheTimelineThePlaylistsAndTheNameToTheForm)
{
    ASSERT_TRUE(document->createPlaylist("Corners"));
    document->makeWindowControllers();
    document->showWindows();
    MainWindowController* controller = SkinnedProjectWindows::mainWindowController(*document);
    ASSERT_NE(controller, nullptr);
    QAction* upload = nullptr;
    for (QAction* action : controller->mainWindow()->findChildren<QAction*>())
        if (action->objectName() == QLatin1String("uploadHeskA"))
            upload = action;
    ASSERT_NE(upload, nullptr);
    EXPECT_TRUE(upload->isEnabled());
    upload->trigger();
    // The form may arrive only after trigger() has returned, so the test waits for it instead of
    // checking at once.
    ASSERT_TRUE(waitUntil([&] { return !forms.empty(); }));
    const auto& [project, name] = forms.front();
    EXPECT_EQ(name, document->displayName());
    EXPECT_EQ(project.timeline, document->timeline());
    // Fatal, since front() on an empty list would be undefined.
    ASSERT_EQ(project.playlists.size(), 1u);
    EXPECT_EQ(project.playlists.front()->name(), "Corners");
    ASSERT_NE(project.video.playerItem, nullptr);
    EXPECT_NE(project.video.composition, nullptr);
    EXPECT_FALSE(project.video.highlights.has_value()) << "the whole layout, not highlights";
}

TEST(ProjectDownloadCommand, theMenuItemOpensTheProjectBrowserAfterTheLoginCheck)
{
    HeskApi::shared().resetForTesting();
    // Only there for the recorder to refer to; this test doesn't read it.
    std::vector<std::pair<HeskUploadProject, QString>> forms;
    auto windows = std::make_unique<RecordingHeskWindows>(forms);
    // Taken before the move below empties the unique_ptr; used only until the recorder is replaced
    // at the end.
    RecordingHeskWindows* recording = windows.get();
    HeskWindows::install(std::move(windows));
    QMenu menu;
    ApplicationMenus::addNewDocumentItems(&menu);
    QAction* item = menu.findChild<QAction*>(QStringLiteral("downloadHeskAProject"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Download project from Hestavel…");
    item->trigger();
    // Not fatal, so a timeout still reaches the uninstall below.
    EXPECT_TRUE(waitUntil([&] { return recording->downloadWindows == 1; }));
    HeskWindows::install(nullptr);
}
