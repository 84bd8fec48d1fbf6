/*
 * Runs a project window as a user would: scheme tabs are loaded onto the tool board, buttons are
 * pressed by mouse and key, and the resulting highlights, names and drawn colours are checked.
 * SetUp saves a new project and shows its window, and the accessors reach from that window to the
 * panes, the board and the player. Video import, scheme loading and playback finish in the event
 * loop, so each is polled before the next step relies on it. Player times read around the key
 * presses are the yardstick for the highlights on the timeline. The document member always names
 * the project that TearDown has to close.
 */
#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "platform/KeyCodes.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
#include "scheme/ui/ToolView.h"
#include "scheme/ui/ToolViewHighlightscheme.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"
#include "scheme/ui/VariableReplacementDialog.h"
#include "services/CoreDataController.h"
#include "services/HotKey.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"
#include "video/ui/PlayerViewCustom.h"
#include "video/ui/VideoViewController.h"
#include "widgets/KeyMonitor.h"
#include "widgets/SkinnedAlert.h"
#include "widgets/ToolViewController.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using P = PreferenceIdentifier;

// The main road in the real window: a new project, a generated video, a scheme file opened as a tab, playback,
// one button clicked and one pressed by its hot key, the running presses ended by the stop key, save, reopen.
struct TaggingEndToEnd : ::testing::Test {
    QTemporaryDir folder;
    std::shared_ptr<CoreDataController> database;
    std::shared_ptr<ProjectDocument> document;
    std::unique_ptr<KeyMonitor> keyMonitor;
    QStringList alerts;

    void SetUp() override
    {
        // A skip here leaves out the test body but still runs TearDown, which is why that checks
        // the document for null.
        if (!MediaFixtures::ffmpegAvailable())
            GTEST_SKIP() << "the ffmpeg program is missing";
        ASSERT_TRUE(folder.isValid());
        database = std::make_shared<CoreDataController>(folder.filePath(QStringLiteral("Documents")), 0);
        CoreDataController::setShared(database);
        Preferences::set(QString::fromLatin1(P::General::moveOrCopyVideo), QStringLiteral("Copy video to project"));
        Preferences::set(QString::fromLatin1(P::General::showVideoControls), QStringLiteral("Never"));
        // Stored scheme variables are cleared before and after each test, so that an answer given
        // in one cannot influence the sheet in another.
        Preferences::remove(QString::fromLatin1(P::Highlight::HighlightVariables));
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts << alert.text();
            // The button is pressed from the event loop, after the responder has returned. With
            // the alert as the timer's context, the press is dropped if the alert is destroyed
            // first.
            QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
        });
        // As the application does at start: steers Tab and Escape to the project window.
        keyMonitor = std::make_unique<KeyMonitor>();

        document = std::make_shared<ProjectDocument>();
        // The helper returns an error or nothing, so an empty result means success. The project
        // has its place on disk before a window or a video needs it.
        ASSERT_FALSE(projecttest::saveAs(*document, folder.filePath(QStringLiteral("Match.Qorlproject"))).has_value());
        document->makeWindowControllers();
        document->showWindows();
        ASSERT_TRUE(waitUntil([&] { return window() && window()->isVisible(); }));
    }

    // The document is closed and released while the key monitor and the shared database still
    // exist. The short runs of the event loop let pending work and deferred deletions finish in
    // between.
    void TearDown() override
    {
        VariableReplacementDialog::setTestResponder({});
        SkinnedAlert::setTestResponder({});
        // A test may have closed the document itself, or have stopped between releasing one and
        // opening the next; both cases are passed over.
        if (document && !document->isClosing())
            document->close();
        spinEventLoop(20);
        document.reset();
        keyMonitor.reset();
        spinEventLoop(20);
        CoreDataController::setShared(nullptr);
        Preferences::remove(QString::fromLatin1(P::Highlight::HighlightVariables));
    }

    // Null while there is no window controller, so it can be polled during start. The accessor for
    // the content does not check this and needs a project whose window is up.
    QMainWindow* window() const
    {
        MainWindowController* controller = SkinnedProjectWindows::mainWindowController(*document);
        return controller ? controller->mainWindow() : nullptr;
    }
    AnalyserViewController* content() const
    {
        return SkinnedProjectWindows::mainWindowController(*document)->contentViewController();
    }
    VideoViewController* videoPane() const
    {
        // The cast gives null if the pane holds another kind of controller.
        return qobject_cast<VideoViewController*>(content()->videoPane()->content());
    }
    ToolView* tools() const { return qobject_cast<ToolView*>(content()->toolPane()->toolView()); }
    MainVideo& mainVideo() const { return *document->mainVideo(); }

    // The generated video comes into the project, and its first picture shows.
    void importVideo()
    {
        // Imports a copy, so the shared fixture file is not what the project works on.
        const QString video = folder.filePath(QStringLiteral("match.mp4"));
        ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), video));
        bool imported = false;
        // Two results have to be told apart: the returned value reports a failure to start, while
        // the callback reports how the import ended.
        ASSERT_FALSE(AddVideoFiles::importVideoFile(*document, video, AddVideoFiles::Mode::newAngle,
            [&](bool success, const std::optional<DocumentFailure>& error) {
                EXPECT_TRUE(success);
                EXPECT_FALSE(error);
                imported = true;
            }));
        ASSERT_TRUE(waitUntil([&] { return imported; }));
        ASSERT_TRUE(waitUntil([&] { return !videoPane()->mainVideoPlayer()->currentImage().isNull(); }));
        // The length is awaited separately from the first picture, because the tests play on into
        // the video and need its time range.
        ASSERT_TRUE(waitUntil([&] { return mainVideo().maxVideoTime() > 1.9; }));
    }

    // The colour drawn just inside the button's left edge, half-way down, on the board as it shows now.
    static QColor drawnColor(QWidget* board, const HighlightButton& button)
    {
        // The rectangle is in board coordinates. One with left 100, top 40 and height 30 is
        // sampled at x 106, y 55, which takes widget points as image pixels.
        const QRectF rect = button.rect();
        return board->grab().toImage().pixelColor(QPoint(int(rect.left()) + 6, int(rect.center().y())));
    }
    static bool near(const QColor& drawn, const QColor& wanted)
    {
        // Each channel may be off by less than 40, which forgives shading and smoothing. Against
        // white, a red value of 216 still passes and 215 does not.
        return std::abs(drawn.red() - wanted.red()) < 40 && std::abs(drawn.green() - wanted.green()) < 40
            && std::abs(drawn.blue() - wanted.blue()) < 40;
    }

    // Start and end of each highlight in the named row, in row order. A row that does not exist
    // gives an empty list, just like a row without highlights, so callers check the size first.
    static std::vector<std::pair<double, double>> spans(Timeline& timeline, const QString& rowName)
    {
        std::vector<std::pair<double, double>> found;
        if (auto row = timeline.rowNamed(rowName)) {
            for (const auto& highlight : row->highlights())
                found.emplace_back(highlight->start(), highlight->end());
        }
        return found;
    }
};

TEST_F(TaggingEndToEnd, aClickAndAHotKeyTagAtThePlayersTimesAndTheHighlightsAreSaved)
{
    // A video comes into the project.
    importVideo();
    // An assertion that fails inside the helper only leaves the helper; without this check the
    // test would go on without a video.
    if (HasFatalFailure())
        return;

    // The scheme opens as a tab; the sheet asks for its variable.
    const QString scheme = folder.filePath(QStringLiteral("Tagging.Qorlhighlightscheme"));
    ASSERT_TRUE(QFile::copy(fixturesDir() + QStringLiteral("/schemes/tagging.Qorlhighlightscheme"), scheme));
    int sheets = 0;
    VariableReplacementDialog::setTestResponder([&](VariableReplacementDialog& dialog) {
        ++sheets;
        // On a wrong count this leaves only the lambda, before the dialog is accepted.
        ASSERT_EQ(dialog.nameFields().size(), 1u);
        dialog.nameFields().front()->setText(QStringLiteral("Ajax"));
        dialog.accept();
    });
    ASSERT_NE(tools(), nullptr);
    tools()->addHighlightschemeTab(scheme, false);
    // Index 1, as the tool view already has a tab at index 0.
    ToolViewHighlightscheme* tab = tools()->highlightschemeTab(1);
    ASSERT_NE(tab, nullptr);
    bool settled = false;
    // Connected after the tab is added, so this relies on loading to finish later in the event
    // loop. A failed load sends false and leaves the flag down, and the wait then runs out.
    QObject::connect(tab, &ToolViewHighlightscheme::highlightschemeLoaded, [&](bool loaded) { settled = loaded; });
    ASSERT_TRUE(waitUntil([&] { return settled; }));
    EXPECT_EQ(sheets, 1);
    ToolViewHighlightschemeView* board = tools()->selectedHighlightschemeTool();
    ASSERT_EQ(board, tab->highlightschemeView());
    ASSERT_TRUE(waitUntil([&] { return board->isVisible(); }));
    const auto buttons = board->highlightscheme()->highlightButtons();
    ASSERT_EQ(buttons.size(), 2u);
    // The answer from the sheet has been put into the button's name, which is also the name of the
    // row its highlights go to.
    EXPECT_EQ(buttons[1]->name(), QStringLiteral("Shot Ajax"));

    // Play, then tag: "Goal" by a click, "Shot" by its hot key a little later.
    videoPane()->togglePlayPause();
    // Lets playback get under way, so that a start wrongly recorded as 0 can be told from the
    // right one.
    ASSERT_TRUE(waitUntil([&] { return mainVideo().currentTime() > 0.2; }));
    // Read just before the click, so the recorded start may lie slightly later; the check allows
    // one frame for this.
    const double clickTime = mainVideo().currentTime();
    QTest::mouseClick(board, Qt::LeftButton, Qt::NoModifier, buttons[0]->rect().center().toPoint());
    EXPECT_TRUE(buttons[0]->active());
    ASSERT_TRUE(waitUntil([&] { return mainVideo().currentTime() > clickTime + 0.2; }));
    const double keyTime = mainVideo().currentTime();
    QTest::keyClick(board, Qt::Key_S);
    EXPECT_TRUE(buttons[1]->active());
    ASSERT_TRUE(waitUntil([&] { return mainVideo().currentTime() > keyTime + 0.2; }));

    // Paused, the stop key ends both running presses at the paused time.
    videoPane()->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return !mainVideo().playing(); }));
    // Gives the player time to come to rest, so that the time read next is the one the stop key
    // will use.
    spinEventLoop(150);
    const double endTime = mainVideo().currentTime();
    QTest::keyClick(board, Qt::Key_Tab);
    EXPECT_FALSE(buttons[0]->active());
    EXPECT_FALSE(buttons[1]->active());

    const double frame = 1.0 / MediaFixtures::frameRate;
    // Used on the live timeline and again on the reopened one, so saving must keep the same times
    // to within a frame.
    const auto check = [&](Timeline& timeline) {
        const auto goal = spans(timeline, QStringLiteral("Goal"));
        ASSERT_EQ(goal.size(), 1u);
        EXPECT_NEAR(goal[0].first, clickTime, frame);
        EXPECT_NEAR(goal[0].second, endTime, frame);
        const auto shot = spans(timeline, QStringLiteral("Shot Ajax"));
        ASSERT_EQ(shot.size(), 1u);
        // The highlight starts 0.25 seconds before the key press and never before 0. With the key
        // at 0.45 it starts at 0.20; the waits above put the key later than 0.4, so the limit at 0
        // is not reached here.
        EXPECT_NEAR(shot[0].first, std::max(0.0, keyTime - 0.25), frame) << "the button's lead time";
        EXPECT_NEAR(shot[0].second, endTime, frame);
    };
    check(*document->timeline());

    // Saved and opened again, the highlights are in their rows and the tab comes back.
    ASSERT_FALSE(projecttest::save(*document).has_value());
    // The path is fetched while the document still exists, as it is released before the package is
    // opened again.
    const QString package = document->fileUrl();
    document->close();
    document.reset();
    spinEventLoop(50);

    projecttest::Opened opened = projecttest::open(package);
    ASSERT_TRUE(opened.document);
    ASSERT_TRUE(opened.timelineLoaded);
    // Handed to the fixture, so that TearDown closes the reopened project as well.
    document = opened.document;
    check(*document->timeline());
    EXPECT_EQ(document->setting(QStringLiteral("highlightschemes")).toStringList(), QStringList { scheme });
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
}

TEST_F(TaggingEndToEnd, keysReachTheBoardUnlessATextFieldHasTheFocus)
{
    const QString scheme = folder.filePath(QStringLiteral("Tagging.Qorlhighlightscheme"));
    ASSERT_TRUE(QFile::copy(fixturesDir() + QStringLiteral("/schemes/tagging.Qorlhighlightscheme"), scheme));
    VariableReplacementDialog::setTestResponder([](VariableReplacementDialog& dialog) {
        dialog.nameFields().front()->setText(QStringLiteral("Ajax"));
        dialog.accept();
    });
    tools()->addHighlightschemeTab(scheme, false);
    ToolViewHighlightscheme* tab = tools()->highlightschemeTab(1);
    bool settled = false;
    QObject::connect(tab, &ToolViewHighlightscheme::highlightschemeLoaded, [&](bool loaded) { settled = loaded; });
    ASSERT_TRUE(waitUntil([&] { return settled; }));
    ToolViewHighlightschemeView* board = tab->highlightschemeView();
    // A key that a text field leaves to its parents.
    const auto shot = board->highlightscheme()->highlightButtons()[1];
    // The hot key is stored by key code and modifier flags, so the Qt key is translated first; a
    // key without a translation gives an empty result.
    const auto stroke = KeyCodes::stroke(Qt::Key_F5, Qt::NoModifier);
    ASSERT_TRUE(stroke);
    shot->storeHotKey(HotKey(QStringLiteral("F5"), stroke->keyCode, stroke->modifierFlags));

    // As a child of the tool pane, the field passes keys it does not use up through that pane, the
    // very road on which a hot key could be picked up by mistake.
    auto* field = new QLineEdit(content()->toolPane());
    field->show();
    field->setFocus();
    // Without the focus in the field, the checks that follow would pass for the wrong reason.
    ASSERT_EQ(window()->focusWidget(), field);
    QTest::keyClick(field, Qt::Key_F5);
    EXPECT_FALSE(shot->active()) << "typing in a field never tags";
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_FALSE(shot->active());

    field->clearFocus();
    // The same key as before, now sent to the board, shows that the hot key works and that the
    // focus alone made the difference.
    QTest::keyClick(board, Qt::Key_F5);
    EXPECT_TRUE(shot->active());
    QTest::keyClick(board, Qt::Key_Tab);
    EXPECT_FALSE(shot->active()) << "the stop key ends it";
    // Deleted here at the end; if an assertion leaves the test earlier, the parent pane deletes
    // it.
    delete field;
}

TEST_F(TaggingEndToEnd, pressedButtonsChangeTheNamesAndColoursOfOthersOnTheBoard)
{
    importVideo();
    if (HasFatalFailure())
        return;
    const QString scheme = folder.filePath(QStringLiteral("States.Qorlhighlightscheme"));
    ASSERT_TRUE(QFile::copy(fixturesDir() + QStringLiteral("/schemes/states.Qorlhighlightscheme"), scheme));
    tools()->addHighlightschemeTab(scheme, false);
    ToolViewHighlightscheme* tab = tools()->highlightschemeTab(1);
    ASSERT_NE(tab, nullptr);
    bool settled = false;
    QObject::connect(tab, &ToolViewHighlightscheme::highlightschemeLoaded, [&](bool loaded) { settled = loaded; });
    ASSERT_TRUE(waitUntil([&] { return settled; }));
    ToolViewHighlightschemeView* board = tab->highlightschemeView();
    ASSERT_TRUE(waitUntil([&] { return board->isVisible(); }));
    const auto buttons = board->highlightscheme()->highlightButtons();
    ASSERT_EQ(buttons.size(), 5u);
    const auto& home = buttons[0];
    const auto& possession = buttons[1];
    const auto& shot = buttons[2];
    const auto& lastAction = buttons[3];
    // The starting colour is checked first, so that the red seen later is known to be a change.
    EXPECT_TRUE(near(drawnColor(board, *possession), Qt::white));

    // A click on Shot pushes "Shot taken" in blue onto the Visual button; it stays after the flash.
    QTest::mouseClick(board, Qt::LeftButton, Qt::NoModifier, shot->rect().center().toPoint());
    // The name must change within the click itself, so it is read without waiting; the colour is
    // polled because it shows only once drawn.
    EXPECT_EQ(lastAction->name(), QStringLiteral("Shot taken"));
    // Shot goes inactive without a second click. Name and colour are checked after that, to show
    // that the pushed state outlives the press that caused it.
    ASSERT_TRUE(waitUntil([&] { return !shot->active(); }));
    EXPECT_TRUE(waitUntil([&] { return near(drawnColor(board, *lastAction), Qt::blue); }));
    EXPECT_EQ(lastAction->name(), QStringLiteral("Shot taken"));

    // Home by its hot key while the video plays: Possession turns into "Home attack", drawn red.
    videoPane()->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return mainVideo().currentTime() > 0.2; }));
    const double keyTime = mainVideo().currentTime();
    QTest::keyClick(board, Qt::Key_H);
    // Fatal, because the changed name, the closing click and the highlight all depend on this
    // press.
    ASSERT_TRUE(home->active());
    EXPECT_EQ(possession->name(), QStringLiteral("Home attack"));
    EXPECT_TRUE(waitUntil([&] { return near(drawnColor(board, *possession), Qt::red); }))
        << "drawn " << drawnColor(board, *possession).name().toStdString();
    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        EXPECT_TRUE(window()->grab().save(QDir(shots).filePath(QStringLiteral("tagging-alternate-state.png"))));
    }

    // A click closes Home: its highlight is on the timeline and Possession is itself again at once.
    ASSERT_TRUE(waitUntil([&] { return mainVideo().currentTime() > keyTime + 0.3; }));
    // The second press on an active button ends it, here by mouse although the first came by key.
    QTest::mouseClick(board, Qt::LeftButton, Qt::NoModifier, home->rect().center().toPoint());
    EXPECT_FALSE(home->active());
    EXPECT_EQ(possession->name(), QStringLiteral("Possession"));
    EXPECT_TRUE(waitUntil([&] { return near(drawnColor(board, *possession), Qt::white); }));
    videoPane()->togglePlayPause();
    const auto made = spans(*document->timeline(), QStringLiteral("Home"));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(made[0].first, keyTime, 1.0 / MediaFixtures::frameRate);
    EXPECT_GT(made[0].second, made[0].first + 0.25);
    // Possession only changed its looks and was never pressed, so it must not have left a
    // highlight.
    EXPECT_TRUE(spans(*document->timeline(), QStringLiteral("Possession")).empty());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
}

} // namespace
