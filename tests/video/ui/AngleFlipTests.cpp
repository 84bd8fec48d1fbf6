/*
 * Turns a project's single angle by half a turn and checks the result in the pixels of the
 * player's current frame. The fixture writes a package on disk, opens it with a video pane, and
 * can close and reopen it within a test. Each reopening builds a new document and pane from the
 * package, so what the second pane shows must have come from the saved project. Closing has to
 * wait for the document's writes, otherwise the next opening could read the old state.
 */
#include "media/Player.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "tests/project/ProjectPackageSupport.h"
#include "tests/video/VideoTestSupport.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/Angles.h"
#include "video/ui/PlayerViewCustom.h"
#include "video/ui/VideoViewController.h"

#include <QVBoxLayout>

#include <numbers>

namespace {

using P = PreferenceIdentifier;

// Left half red, right half blue: a turned picture shows blue on the left.
QString halvesVideo()
{
    // The box starts at x=160 and is 160 wide, so it covers exactly the right half of the 320
    // pixels. Two seconds of video leave room on both sides of the seek to 1.0.
    return MediaFixtures::generated(QStringLiteral("halves-red-blue-320x240.mp4"),
        { "-f", "lavfi", "-i", QStringLiteral("color=c=red:s=320x240:r=24:d=2"), "-vf",
            "drawbox=x=160:y=0:w=160:h=240:color=blue:t=fill", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p" });
}

// A package whose one angle plays the halves video, opened as the application opens it, with its video pane.
struct AngleFlip : PackageFixture {
    std::shared_ptr<ProjectDocument> document;
    std::unique_ptr<QWidget> window;
    VideoViewController* pane = nullptr;

    void SetUp() override
    {
        PackageFixture::SetUp();
        SKIP_WITHOUT_FFMPEG();
        Preferences::set(QString::fromLatin1(P::General::showVideoControls), QStringLiteral("Never"));
        addVideoFile(halvesVideo(), QStringLiteral("halves.mp4"));
        // The file closes when this local object goes out of scope at the end of SetUp, so the
        // list is on disk before a test calls openProject().
        QFile plist(package + QStringLiteral("/project.plist"));
        ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
        plist.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>videos</key><array><string>halves.mp4</string></array></dict></plist>\n");
    }
    // Closing comes first, so no pane or document still uses the package when the base fixture
    // tears down. It also works when nothing was opened, as after a skip.
    void TearDown() override
    {
        closeProject();
        PackageFixture::TearDown();
    }

    void openProject()
    {
        projecttest::Opened opened = projecttest::open(package);
        ASSERT_TRUE(opened.document) << (opened.error ? opened.error->localizedDescription().toStdString() : "");
        document = opened.document;
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        pane = new VideoViewController(document.get());
        layout->addWidget(pane);
        window->resize(320, 240);
        window->show();
        // Waiting for the first frame here lets callers read pixels straight after openProject().
        ASSERT_TRUE(waitUntil([&] { return !pane->mainVideoPlayer()->currentImage().isNull(); }));
    }
    // The window owns the pane through its layout, and the pane was given a raw document pointer,
    // so the window goes first. The pane pointer is cleared because its widget is deleted with the
    // window.
    void closeProject()
    {
        window.reset();
        pane = nullptr;
        if (document) {
            document->waitForPendingWrites();
            document->close();
        }
        document.reset();
    }

    std::shared_ptr<Angle> angle() const { return document->projectAngles().angles()->items.front(); }

    // Whether the picture the player shows is `left` (red or blue) on its left half and the other on its right.
    bool shows(Qt::GlobalColor left) const
    {
        // Samples the middle of each half: in a 320 x 240 frame these are (80, 120) and (240,
        // 120), both 80 pixels away from the colour edge at x=160.
        const QImage& image = pane->mainVideoPlayer()->currentImage();
        const QColor l = image.pixelColor(image.width() / 4, image.height() / 2);
        const QColor r = image.pixelColor(image.width() * 3 / 4, image.height() / 2);
        // The thresholds leave room for the colour shifts of lossy encoding and YUV conversion.
        const auto isRed = [](const QColor& c) { return c.red() > 200 && c.blue() < 50; };
        const auto isBlue = [](const QColor& c) { return c.blue() > 200 && c.red() < 50; };
        // Both halves must match, so a picture of one colour counts as neither upright nor turned.
        return left == Qt::red ? isRed(l) && isBlue(r) : isBlue(l) && isRed(r);
    }
    bool showsUpright() const { return shows(Qt::red); }
    bool showsTurned() const { return shows(Qt::blue); }
};

TEST_F(AngleFlip, ThePlayerShowsTheTurnWhichIsSavedAndReadBack)
{
    openProject();
    ASSERT_TRUE(showsUpright());

    // Paused in the middle: the turned picture comes at the same time, without playing on.
    pane->seekToSeconds(1.0);
    ASSERT_TRUE(waitUntil([&] { return pane->mainVideoPlayer()->player()->currentTime().seconds() > 0.9; }));
    document->flipAngleHorizontal();
    EXPECT_TRUE(waitUntil([&] { return showsTurned(); }));
    // The tolerance is a little more than one frame, which lasts about 0.042 s at 24 frames per
    // second.
    EXPECT_NEAR(pane->mainVideoPlayer()->player()->currentTime().seconds(), 1.0, 0.05);

    closeProject();
    openProject();
    EXPECT_DOUBLE_EQ(angle()->rotateAngle, std::numbers::pi);
    // Checked without waiting: the first frame after reopening must already be turned.
    EXPECT_TRUE(showsTurned());

    // And back, saved as well.
    document->flipAngleHorizontal();
    EXPECT_TRUE(waitUntil([&] { return showsUpright(); }));
    closeProject();
    openProject();
    // The second flip must lead back to 0 and not add up to a full turn of two pi.
    EXPECT_EQ(angle()->rotateAngle, 0);
    EXPECT_TRUE(showsUpright());
}

} // namespace
