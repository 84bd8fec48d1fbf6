#include "tests/project/PlaylistDocumentSupport.h"

#include "app/ui/AngleVideoFieldColorsWindowController.h"
#include "app/ui/FieldColorWizardWindowController.h"
#include "app/ui/StandalonePlaylistWindowController.h"
#include "app/ui/SubVideoWindowController.h"
#include "playlist/ui/PlaylistOutlineModel.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/StandalonePlaylistViewController.h"
#include "project/SubVideo.h"
#include "tests/media/MediaFixtures.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/AngleVideoFieldColor.h"
#include "video/Angles.h"
#include "video/ui/AngleVideoFieldColorsViewController.h"
#include "video/ui/FieldColorWizardViewController.h"

#include <QAction>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QUuid>

using namespace playlisttest;

namespace {

const QColor standaloneField(0x30, 0x80, 0x40);

// A package of a green pitch: "goal" with a second angle of its own ("goal-tight.mp4") and "shot" inside the
// group "Attack", opened in its window.
class StandalonePlaylistFieldColors : public PlaylistDocumentFixture {
protected:
    void SetUp() override
    {
        PlaylistDocumentFixture::SetUp();
        SKIP_WITHOUT_FFMPEG();
        const QString pitch = MediaFixtures::generated(QStringLiteral("green-pitch-64x64-3s.mp4"),
            { "-f", "lavfi", "-i", "color=c=0x308040:s=64x64:r=5:d=3", "-c:v", "libx264", "-preset", "ultrafast",
                "-pix_fmt", "yuv420p" });
        ASSERT_FALSE(pitch.isEmpty());
        const auto created = createPackage(QStringLiteral("Pitch"), { "goal.mp4", "shot.mp4" }, pitch);
        ASSERT_TRUE(created);
        const QString videos = QDir(created->fileUrl()).filePath(QStringLiteral("videos"));
        ASSERT_TRUE(QFile::copy(pitch, QDir(videos).filePath(QStringLiteral("goal-tight.mp4"))));
        const auto items = created->playlist()->highlights();
        auto tight = Angle::create(videos, QStringLiteral("Tight"), QUuid::createUuid(), {}, 0);
        items[0]->standaloneAngles->append(tight);
        ASSERT_TRUE(tight->appendVideoFile(QStringLiteral("goal-tight.mp4")));
        // "shot" moves into a group: grouped clips are listed as well, the group itself is not.
        auto group = PlaylistHighlight::initHeader(QStringLiteral("Attack"), 0, Qt::gray, created->playlist());
        ASSERT_TRUE(group);
        created->playlist()->removeHighlights(items[1]);
        group->insertChild(items[1], 0);
        created->playlist()->addHighlights(group);
        save(*created);
        path = putAway(*created);

        document = open(path, true).document;
        ASSERT_TRUE(document);
        window = dynamic_cast<StandalonePlaylistWindowController*>(document->window());
        ASSERT_TRUE(window);
        const auto rows = [this] { return window->playlistViewController()->outlineView()->model()->rowCount(); };
        ASSERT_TRUE(waitUntil([&] { return rows() == 2; }));
    }
    QAction* menuItem(const char* name) const
    {
        const auto found = window->window()->findChildren<QAction*>(QString::fromLatin1(name));
        return found.isEmpty() ? nullptr : found.front();
    }
    AngleVideoFieldColorsWindowController* colours() const
    {
        return document->findChild<AngleVideoFieldColorsWindowController*>(QString(), Qt::FindDirectChildrenOnly);
    }
    QStringList sidebarRows() const
    {
        QStringList rows;
        for (int row = 0; row < colours()->sidebar()->count(); ++row)
            rows << colours()->sidebar()->item(row)->text();
        return rows;
    }

    QString path;
    std::shared_ptr<PlaylistDocument> document;
    StandalonePlaylistWindowController* window = nullptr;
};

} // namespace

// The Playlist menu opens the package's field colours: each clip under its name with the videos of all its angles,
// a colour picked on the second angle is written into the package when the window closes, the wizard offers the
// same videos, and a movie added meanwhile is listed at the next opening.
TEST_F(StandalonePlaylistFieldColors, TheMenuListsTheClipsVideosAndAPickReachesThePackage)
{
    QAction* open = menuItem("showAngleColorSelector");
    ASSERT_TRUE(open);
    ASSERT_EQ(colours(), nullptr);
    open->trigger();
    AngleVideoFieldColorsWindowController* window = colours();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->window()->isVisible());
    EXPECT_EQ(sidebarRows(), QStringList({ "goal", "goal.mp4", "goal-tight.mp4", "shot", "shot.mp4" }));
    // A clip's title row is no video: it cannot be chosen, and the first video is shown.
    EXPECT_FALSE(window->sidebar()->item(0)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(window->videoAtRow(0), nullptr);
    EXPECT_EQ(window->sidebar()->currentRow(), 1);
    AngleVideoFieldColorsViewController* editor = window->fieldColorsViewController();
    ASSERT_TRUE(editor->angleVideo());
    EXPECT_EQ(editor->angleVideo()->fileName(), QStringLiteral("goal.mp4"));

    window->sidebar()->setCurrentRow(2);
    const auto tight = editor->angleVideo();
    ASSERT_TRUE(tight);
    EXPECT_EQ(tight->fileName(), QStringLiteral("goal-tight.mp4"));
    EXPECT_EQ(window->videoAtRow(2), document->playlist()->highlights()[0]->standaloneAngles->allVideos()[1]);
    window->toggleSelectColor();
    editor->pickColor(QPoint(32, 32));
    ASSERT_EQ(editor->shownColors().size(), 1u);
    const QColor picked = editor->shownColors().front();
    EXPECT_NEAR(picked.green(), standaloneField.green(), 12);
    EXPECT_NEAR(picked.red(), standaloneField.red(), 12);

    // The wizard of a playlist is never refused and offers the clips' videos.
    window->openFieldColorWizard(tight);
    FieldColorWizardWindowController* wizard = window->fieldColorWizardWindowController();
    ASSERT_TRUE(wizard);
    EXPECT_TRUE(wizard->window()->isVisible());
    EXPECT_EQ(wizard->contentViewController()->angleVideos().size(), 3u);
    EXPECT_EQ(wizard->contentViewController()->currentAngleVideo(), tight);
    wizard->closeWindow();

    window->closeWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return !colours(); }));
    const QString stored = QDir(path).filePath(QStringLiteral("fieldColors/goal-tight.fieldColor"));
    ASSERT_TRUE(QFileInfo(stored).isFile());
    ASSERT_TRUE(tight->fieldColor);
    EXPECT_TRUE(tight->fieldColor->customColors);

    QMimeData movie;
    movie.setUrls({ QUrl::fromLocalFile(video()) });
    ASSERT_TRUE(this->window->playlistViewController()->acceptDrop(movie, nullptr, nullptr, -1, false));
    ASSERT_TRUE(waitUntil([&] { return document->playlist()->highlights().size() == 3u; }));
    open->trigger();
    ASSERT_TRUE(colours());
    EXPECT_EQ(sidebarRows().size(), 7);
    EXPECT_EQ(sidebarRows().mid(5), QStringList({ "clip-3", "clip-3.mp4" }));
}

// The field-colour link of a window that plays a clip opens the package's field colours with the wizard on that
// clip's video.
TEST_F(StandalonePlaylistFieldColors, ThePlayingWindowsLinkOpensTheWizardOnItsVideo)
{
    const auto item = document->playlist()->highlights()[0];
    PlaylistOutlineView* outline = window->playlistViewController()->outlineView();
    const QRect row = outline->visualRect(outline->outlineModel()->indexOf(item.get()));
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(outline->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_EQ(document->subVideos().size(), 1u);
    auto* played = dynamic_cast<SubVideoWindowController*>(document->subVideos().front()->windowController());
    ASSERT_TRUE(played);

    const auto tight = item->standaloneAngles->allVideos()[1];
    played->showFieldColours(tight);
    ASSERT_TRUE(colours());
    EXPECT_EQ(colours()->fieldColorsViewController()->angleVideo(), tight);
    FieldColorWizardWindowController* wizard = colours()->fieldColorWizardWindowController();
    ASSERT_TRUE(wizard);
    EXPECT_EQ(wizard->contentViewController()->preferredAngleVideo(), tight);
    EXPECT_EQ(alerts, 0) << alertTexts.join(QLatin1Char('\n')).toStdString();

    // A video of no open document has no window to open.
    auto stray = AngleVideo::open(video(), 0, 0, 0);
    ASSERT_TRUE(stray);
    played->showFieldColours(stray);
    EXPECT_TRUE(waitUntil([&] { return alerts == 1; }));
    EXPECT_TRUE(alertTexts.contains(QStringLiteral("Unable to load the color wizard.")));
}
