/*
 * Drives the application's export path in one test, from a fresh project document to the pixels of
 * the finished file. Two helpers serve it: one makes solid-colour clips with sound through ffmpeg,
 * the other finds the visible export panel among the top-level widgets. Each stage yields the
 * object the next one works on: document, window controller, menu action, panel, queue row. Steps
 * that finish later are awaited by polling before the test goes on. The session bus and the alert
 * responder are shared beyond this test, so recorded banners are cleared first and the responder
 * is removed at the end.
 */
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "export/QorlExportRow.h"
#include "export/ui/ExportPanels.h"
#include "export/ui/ExportWindowController.h"
#include "media/FrameGrabber.h"
#include "media/MediaAsset.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectDocument.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/ui/CallbackPopUpButton.h"
#include "tests/common/TestSupport.h"
#include "tests/desktop/DesktopBus.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/Angles.h"
#include "widgets/SkinnedAlert.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The colour goes into both the file name and the filter, so each colour has its own clip: six
// seconds of 320x240 at 25 frames per second. The last highlight ends at 5 s, well inside it.
QString colouredAngle(const QString& colour)
{
    return MediaFixtures::generated(QStringLiteral("export-angle-%1.mp4").arg(colour),
        { "-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=320x240:r=25:d=6").arg(colour), "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=48000:duration=6", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p", "-c:a", "aac", "-shortest" });
}

// Matches on the object name as well as the type, so another open file dialog is not taken for the
// export panel. Null means it is not showing yet, which callers use as a polling condition.
QFileDialog* openPanel()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible()
            && panel->objectName() == QLatin1String(ExportPanels::panelObjectName))
            return panel;
    return nullptr;
}

// A project of two camera angles side by side and three tagged highlights in its real window: two selected,
// "Export video…" from the File menu, the panel filled in, the row in the export-queue window running to "Done",
// the file holding the two highlights, and the banner on the session bus. With QUORLANE_SCREENSHOT_DIR set, the
// panel and the export-queue window are written there as "export-panel.png" and "export-queue.png".
TEST(ExportEndToEnd, selectedHighlightsExportThroughThePanelAndTheQueueWindow)
{
    if (!MediaFixtures::ffmpegAvailable())
        GTEST_SKIP() << "the ffmpeg program is missing";
    PrivateSessionBus& bus = privateSessionBus();
    // The bus is shared by the tests of this program; a banner left by an earlier one would end
    // the wait for the export's banner at once.
    bus.notifications.received.clear();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::moveOrCopyVideo), "Copy video to project");
    // The panel's quality menu is expected to come up with this value, so it is stored before the
    // export action is triggered.
    Preferences::set("exportQuality", "HD 720");
    SkinnedAlert::setTestResponder([](SkinnedAlert& alert) {
        ADD_FAILURE() << "unexpected alert: " << alert.text().toStdString();
        // The press is queued rather than made here, so it happens once control is back in the
        // event loop. The alert is also the timer's context object, so the press is dropped if the
        // alert is destroyed first.
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    auto document = std::make_shared<ProjectDocument>();
    ASSERT_FALSE(projecttest::saveAs(*document, folder.filePath("Match.Qorlproject")).has_value());
    document->makeWindowControllers();
    document->showWindows();
    MainWindowController* controller = nullptr;
    // The condition assigns the controller as it polls, so the pointer is known to be set once the
    // wait succeeds.
    ASSERT_TRUE(waitUntil([&] { return (controller = SkinnedProjectWindows::mainWindowController(*document)); }));
    QMainWindow* window = controller->mainWindow();

    for (const char* colour : { "red", "blue" }) {
        const QString video = folder.filePath(QStringLiteral("%1.mp4").arg(colour));
        ASSERT_TRUE(QFile::copy(colouredAngle(colour), video));
        // The callback writes to this local by reference, so the wait must end inside the same
        // pass of the loop. Waiting also fixes the order of the angles: red becomes the first
        // camera and blue the second.
        bool imported = false;
        ASSERT_FALSE(AddVideoFiles::importVideoFile(*document, video, AddVideoFiles::Mode::newAngle,
            [&](bool success, const std::optional<DocumentFailure>&) { imported = success; }));
        ASSERT_TRUE(waitUntil([&] { return imported; })) << colour;
    }
    const auto& cameras = document->angles()->items;
    ASSERT_EQ(cameras.size(), 2u);
    // Red is placed at 0 and blue at 0.5, half way across the picture. The pixel checks on the
    // exported frames depend on this arrangement.
    auto layout = std::make_shared<AngleLayout>("side by side",
        std::vector<AnglePosition> { AnglePosition::withNewTrackIDs(cameras[0], 0, 0, false),
            AnglePosition::withNewTrackIDs(cameras[1], 0.5, 0, true) });
    layout->videoSize = QSize(320, 240);
    layout->width = 2;
    layout->height = 1;

    auto timeline = document->timeline();
    auto attack = timeline->addRow("Attack", QColor(220, 60, 60), false);
    std::vector<std::shared_ptr<Highlight>> tagged;
    for (double start : { 0.5, 2.0, 4.0 }) {
        auto added = attack->addHighlight(std::make_shared<Highlight>(attack, start, start + 1.0));
        ASSERT_TRUE(added);
        added->setPinnedAngleLayout(layout);
        tagged.push_back(added);
    }
    // The highlights last one second each: 0.5 to 1.5, 2 to 3 and 4 to 5. Selecting the first and
    // third must give a file of two seconds; exporting all three would give three and fail the
    // duration check.
    tagged[0]->selected = true;
    tagged[2]->selected = true;
    document->refreshTimelineNow(true);

    QAction* exportVideo = window->findChild<QAction*>("exportVideo");
    ASSERT_NE(exportVideo, nullptr);
    exportVideo->trigger();
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = openPanel()); }));
    EXPECT_EQ(panel->windowTitle(), "Choose the location to save the video.");
    auto* quality = panel->findChild<CallbackPopUpButton*>("exportQuality");
    ASSERT_NE(quality, nullptr);
    EXPECT_EQ(quality->currentText(), "HD 720");
    const QString target = folder.filePath("Attacks.mp4");
    panel->selectFile(target);
    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        // Lets pending layout and painting happen before the widget is grabbed.
        spinEventLoop(300);
        QDir().mkpath(shots);
        EXPECT_TRUE(panel->grab().save(QDir(shots).filePath("export-panel.png")));
    }
    // Pressed as the analyst would: the panel's own Save button.
    auto* buttons = panel->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QPushButton* save = buttons->button(QDialogButtonBox::Save);
    ASSERT_NE(save, nullptr);
    save->click();

    ExportWindowController* queue = nullptr;
    // The shared controller may still be null here, so it is tested before its rows are read.
    // Taking the last row below relies on this wait having seen at least one.
    ASSERT_TRUE(waitUntil([&] { return (queue = ExportWindowController::shared()) && !queue->rows().empty(); }));
    const std::shared_ptr<ExportRow> row = queue->rows().back();
    EXPECT_EQ(row->name(), "Attacks");
    EXPECT_TRUE(queue->isVisible());
    QStringList seen;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Only changes are recorded: the same text polled five times in a row leaves one
            // entry. The list therefore shows the sequence of states, and its first entry has to
            // be the waiting state at 0%.
            const QString status = row->status() + " " + QString::number(row->progressPercentage()) + "%";
            if (seen.isEmpty() || seen.back() != status)
                seen << status;
            return row->done;
        },
        120000));
    EXPECT_EQ(seen.front(), "Waiting to export 0%");
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const QString& s) { return s.startsWith("Exporting"); }));
    EXPECT_EQ(row->status(), "Done");
    EXPECT_EQ(row->progressPercentage(), 100);

    // The file: two seconds of side-by-side pictures, red on the left and blue on the right.
    auto asset = MediaAsset::load(target);
    ASSERT_TRUE(bool(asset));
    EXPECT_NEAR((*asset)->duration().seconds(), 2.0, 0.15);
    auto grabber = FrameGrabber::open(target);
    ASSERT_TRUE(bool(grabber));
    // Each selected highlight fills one second of the file, so 0.5 falls in the middle of the
    // first and 1.5 in the middle of the second.
    for (double at : { 0.5, 1.5 }) {
        auto frame = (*grabber)->frameAt(MediaTime::fromSeconds(at, 600000));
        ASSERT_TRUE(bool(frame)) << at;
        const QImage& picture = frame->image;
        // The samples lie at a quarter and three quarters of the width, the centre of each half
        // and far from the seam. The loose thresholds leave room for colour shifts from encoding.
        const QColor left = picture.pixelColor(picture.width() / 4, picture.height() / 2);
        const QColor right = picture.pixelColor(picture.width() * 3 / 4, picture.height() / 2);
        EXPECT_TRUE(left.red() > 150 && left.blue() < 80) << at << " left " << left.name().toStdString();
        EXPECT_TRUE(right.blue() > 150 && right.red() < 80) << at << " right " << right.name().toStdString();
    }
    ASSERT_TRUE(waitUntil([&] { return !bus.notifications.received.empty(); }));
    EXPECT_EQ(bus.notifications.received.back().title, "Finished exporting");
    EXPECT_EQ(bus.notifications.received.back().body, "To: Attacks.mp4");

    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        queue->resize(720, 240);
        spinEventLoop(300);
        QDir().mkpath(shots);
        EXPECT_TRUE(queue->grab().save(QDir(shots).filePath("export-queue.png")));
    }
    SkinnedAlert::setTestResponder({});
    document->close();
}

} // namespace
