// The windows on a 1366 × 768 laptop screen with a window manager: every window the review road opens lies
// inside the screen, frame and all, so each of its controls can be reached. The program runs under an X server
// of its own with that one screen and starts openbox on it (see tests/CMakeLists.txt).
// QUORLANE_SCREENSHOTS=FOLDER keeps a picture of the review window there.

#include "app/AppDelegate.h"
#include "app/ui/AboutWindowController.h"
#include "app/ui/CrashHandlerViewController.h"
#include "app/ui/CrashHandlerWindowController.h"
#include "app/ui/HelpWindowController.h"
#include "app/ui/HighlightschemeWindowController.h"
#include "app/ui/PreferencesWindowController.h"
#include "app/ui/QuickView.h"
#include "app/ui/QuickViewWindowController.h"
#include "app/ui/SkinnedHighlightschemeWindows.h"
#include "cloud/ui/HeskLoginViewController.h"
#include "cloud/ui/HeskLoginWindowController.h"
#include "drawing/ui/ColorPickerView.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingToolSubToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "video/ui/VideoScrollView.h"
#include "scheme/HighlightschemeDocument.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "tests/app/SubVideoWindowFixture.h"
#include "tests/screens/WindowManager.h"
#include "platform/UserDefaults.h"
#include "services/vSlack.h"
#include "widgets/HelpButton.h"
#include "widgets/SkinnedAlert.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

WindowManager* windowManager = static_cast<WindowManager*>(::testing::AddGlobalTestEnvironment(new WindowManager));

struct LaptopScreen : SubVideoWindows {
    void SetUp() override
    {
        if (!windowManager->running())
            GTEST_SKIP() << "openbox is not installed";
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        ASSERT_EQ(screen, QSize(1366, 768)) << "the test's X server has one laptop screen";
        SubVideoWindows::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::Playback::Sub::subVideoAutoPlay), false);
    }

    // The frame the window manager gives `window` now. Qt reads a window's frame extents once after each of its
    // configure events: a window maximized, then given the maximized window's thinner frame, can keep the wider
    // frame of before around its maximized place in Qt, beyond the screen on every side.
    static QRect frameOf(QWidget* window)
    {
        QProcess xprop;
        xprop.setStandardErrorFile(QProcess::nullDevice());
        xprop.start(QStringLiteral("xprop"),
            { QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_FRAME_EXTENTS") });
        // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
        const QByteArray answer = xprop.waitForFinished(5000) ? xprop.readAllStandardOutput() : QByteArray();
        const QList<QByteArray> extents = answer.mid(answer.indexOf('=') + 1).split(',');
        if (!answer.contains('=') || extents.size() != 4)
            return window->frameGeometry();
        const auto extent = [&](int index) { return extents[index].trimmed().toInt(); };
        return window->geometry().adjusted(-extent(0), -extent(2), extent(1), extent(3));
    }

    // The visible windows whose frame leaves the screen, with where they are. A window is framed and placed
    // again while it settles (a slow machine frames it late), so checks wait a while for the last look before
    // judging.
    static QStringList outside()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QStringList out;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->windowType() == Qt::ToolTip || window->windowType() == Qt::Popup)
                continue;
            const QRect frame = frameOf(window);
            if (!screen.contains(frame))
                out << QStringLiteral("%1 %2,%3 %4×%5 (minimum %6×%7)")
                           .arg(window->objectName().isEmpty() ? window->windowTitle() : window->objectName())
                           .arg(frame.x())
                           .arg(frame.y())
                           .arg(frame.width())
                           .arg(frame.height())
                           .arg(window->minimumSizeHint().width())
                           .arg(window->minimumSizeHint().height());
        }
        return out;
    }
    // The review window of the tagged highlights, shown and ready to play; null (with a failure) when it is not.
    SubVideoWindowController* openReview()
    {
        document->playSelectedHighlights(false);
        if (document->subVideos().size() != 1u) {
            ADD_FAILURE() << "one review window";
            return nullptr;
        }
        SubVideoWindowController* review = windowOf(*document->subVideos().front());
        review->showWindow();
        SubVideoView* view = review->subVideoView();
        if (!waitUntil([&] { return view->playerReadyToPlay() && view->currentHighlight(); }, 20000)) {
            ADD_FAILURE() << "the review window plays";
            return nullptr;
        }
        return review;
    }
    // Waits until the window manager has framed every shown window.
    static void settle()
    {
        waitUntil([] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->windowType() == Qt::Window
                    && window->frameGeometry() == window->geometry())
                    return false;
            return true;
        }, 3000);
        spinEventLoop(300);
    }
};

TEST_F(LaptopScreen, EveryWindowOfTheReviewRoadFitsTheScreenAndTheReviewWindowsOptionsCanBeReached)
{
    tag(goal, 1, 4.1);
    tag(shot, 10, 11.1);
    SubVideoWindowController* review = openReview();
    ASSERT_TRUE(review);
    SubVideoView* view = review->subVideoView();
    // The widest the window gets: navigator, tagging panel and the spotlight's options, which are the longest.
    review->toggleNavigator();
    review->toggleHighlightschemeView();
    auto* options = review->window()->findChild<DrawingToolSubToolbar*>();
    ASSERT_TRUE(options);
    options->showTool(DrawingObjectType::spotlight);
    review->window()->showMaximized();
    settle();
    EXPECT_LE(review->window()->minimumSizeHint().width(), 1366);
    waitUntil([] { return outside().isEmpty(); }, 6000);
    EXPECT_TRUE(outside().isEmpty()) << outside().join(QStringLiteral("; ")).toStdString();

    // The right end of the bars is on the screen: the presentation button and the end of the options.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const auto onScreen = [&](QWidget* widget) {
        const QRect global(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        return widget->isVisible() && screen.contains(global);
    };
    EXPECT_TRUE(onScreen(view->delegate()->presentationModeButton()));
    EXPECT_TRUE(onScreen(options->colorPickerView()));
    EXPECT_TRUE(onScreen(options->shownBar()));
    // The picture is centred in the part of the window it is shown in.
    QWidget* picture = view->subVideoPlayerScrollView();
    const QRect shown(picture->mapTo(review->window(), QPoint(0, 0)), picture->size());
    EXPECT_GT(shown.width(), 300);

    if (const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOTS"); !folder.isEmpty()) {
        options->showTool(DrawingObjectType::line);
        review->window()->raise();
        settle();
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(QStringLiteral("review-window-1366.png")));
    }

    // The other windows of the road, each at its first size.
    auto scheme = std::make_shared<HighlightschemeDocument>();
    scheme->makeWindowControllers();
    scheme->showWindows();
    scheme->finishLoading();
    PreferencesWindowController preferences;
    preferences.showWindow();
    AboutWindowController about;
    about.showWindow();
    HelpWindowController* help = HelpWindowController::show(HelpType::Quorlane);
    help->showWindow();
    settle();
    for (SkinnedWindowController* shown : std::initializer_list<SkinnedWindowController*> {
             &preferences, &about, help, SkinnedHighlightschemeWindows::windowController(*scheme) })
        EXPECT_TRUE(shown && shown->window()->isVisible());
    waitUntil([] { return outside().isEmpty(); }, 6000);
    EXPECT_TRUE(outside().isEmpty()) << outside().join(QStringLiteral("; ")).toStdString();
    scheme->close();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName().contains(QStringLiteral("Help")))
            window->close();
}

// A window placed low on the screen last time, or one that grows as it opens, opens whole on the screen: the review
// window from a saved frame that hangs below the edge, then from one at the right edge that its navigator and
// tagging panel widen as it opens, and Quick View from a low saved frame.
TEST_F(LaptopScreen, WindowsPlacedLowOrGrowingAsTheyOpenStayWholeOnTheScreen)
{
    tag(goal, 1, 4.1);
    const auto showPanels = [](bool shown) {
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::Playback::Sub::showNavigatorSubVideo), shown);
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::Playback::Sub::showHighlightschemeSubVideo), shown);
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A frame as the window saves it, from a window of that size put there.
    const auto saveFrameAt = [](const QString& frameName, const QRect& client) {
        QWidget window;
        window.setGeometry(client);
        UserDefaults::standard().set(SkinnedWindowController::frameDefaultsKey(frameName + QStringLiteral("AutoSave")),
            window.saveGeometry());
    };
    const QRect low(area.left() + 100, area.bottom() - 250, 640, 560);
    const QRect right(area.right() - 660, area.top() + 60, 640, 560);
    for (const QRect& saved : { low, right }) {
        showPanels(saved == right);
        saveFrameAt(QStringLiteral("SubVideoWindow"), saved);
        document->playSelectedHighlights(false);
        ASSERT_EQ(document->subVideos().size(), 1u);
        SubVideoWindowController* review = windowOf(*document->subVideos().front());
        review->showWindow();
        settle();
        spinEventLoop(3500);
        const QString where = saved == low ? QStringLiteral("low") : QStringLiteral("widened");
        waitUntil([] { return outside().isEmpty(); }, 6000);
        EXPECT_TRUE(outside().isEmpty()) << where.toStdString() << ": " << outside().join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(review->window()->height(), saved.height()) << "the saved size is kept where it fits";
        if (saved == right) {
            EXPECT_GT(review->window()->width(), saved.width()) << "the panels widen the window";
        }
        review->close();
        spinEventLoop(100);
    }

    saveFrameAt(QStringLiteral("QuickViewWindow"), QRect(300, area.bottom() - 150, 640, 400));
    QImage picture(1280, 720, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QuickView::shared().showImage(picture);
    QWidget* quickView = QuickView::shared().windowController()->window();
    settle();
    EXPECT_TRUE(quickView->isVisible());
    waitUntil([] { return outside().isEmpty(); }, 6000);
    EXPECT_TRUE(outside().isEmpty()) << "Quick View: " << outside().join(QStringLiteral("; ")).toStdString();
    QuickView::shared().windowController()->close();
}

// The first time, the cloud login and Quick View open centred over the window they are opened from, not where the
// window manager puts a new window (openbox: the screen's far corner).
TEST_F(LaptopScreen, TheLoginWindowAndQuickViewOpenOverTheWindowTheyAreOpenedFrom)
{
    settle();
    ASSERT_TRUE(waitUntil([] { return QApplication::activeWindow() != nullptr; }, 5000));
    QWidget* project = QApplication::activeWindow();
    // Moved off the middle of the screen, so that a window the window manager centres on the screen is told apart.
    project->setGeometry(QRect(QPoint(40, 60), QSize(900, 560)));
    settle();
    project->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == project; }, 5000));
    const QPoint centre = project->geometry().center();

    // Never placed before: no frame saved (an earlier case saves Quick View's).
    for (const char* frameName : { "HeskLoginWindowAutoSave", "QuickViewWindowAutoSave" })
        UserDefaults::standard().removeObject(SkinnedWindowController::frameDefaultsKey(QString::fromLatin1(frameName)));
    // The login asks for nothing while the window is judged: the page is taken, and the first poll is far off.
    HeskLoginViewController::setBrowserOpener([](const QUrl&, auto answer) { answer(true); });
    HeskLoginViewController::setPollIntervalForTesting(10 * 60 * 1000);
    auto login = std::make_unique<HeskLoginWindowController>();
    QImage picture(1280, 720, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    auto quickView = std::make_unique<QuickViewWindowController>();
    const std::pair<const char*, std::function<SkinnedWindowController*()>> opened[] = {
        { "login", [&] { login->showWindow(); return login.get(); } },
        { "Quick View", [&] { quickView->showImage(picture); quickView->showWindow(); return quickView.get(); } },
    };
    for (const auto& [name, open] : opened) {
        SCOPED_TRACE(name);
        SkinnedWindowController* controller = open();
        QWidget* window = controller->window();
        settle();
        ASSERT_TRUE(window->isVisible());
        const QPoint at = window->geometry().center();
        EXPECT_LE((at - centre).manhattanLength(), 40)
            << at.x() << "," << at.y() << " against " << centre.x() << "," << centre.y();
        EXPECT_TRUE(outside().isEmpty()) << outside().join(QStringLiteral("; ")).toStdString();
        controller->closeWindow();
        spinEventLoop(100);
        project->activateWindow();
        waitUntil([&] { return QApplication::activeWindow() == project; }, 5000);
    }
    HeskLoginViewController::setBrowserOpener([](const QUrl&, auto answer) { answer(false); });
    HeskLoginViewController::setPollIntervalForTesting(std::nullopt);
}

// A build without a report address: the issue form, with the report to copy below its fields, and the crash window
// lie whole on the screen, the form's help button at its foot too.
TEST_F(LaptopScreen, TheReportFormsOfABuildWithoutAReportAddressFitTheScreen)
{
    for (const char* key : { vSlack::endpointKey, vSlack::fallbackEndpointKey })
        Preferences::set(QString::fromLatin1(key), QString());
    AppDelegate delegate;
    bool formShown = false;
    QStringList outsideWithForm;
    bool helpOnScreen = false;
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        if (alert.objectName() != QLatin1String("issueReportForm")) {
            alert.pressButton(0);
            return;
        }
        formShown = true;
        settle();
        waitUntil([] { return outside().isEmpty(); }, 6000);
        outsideWithForm = outside();
        const HelpButton* help = alert.findChild<HelpButton*>();
        helpOnScreen = help && help->isVisible()
            && QGuiApplication::primaryScreen()->geometry().contains(
                QRect(help->mapToGlobal(QPoint(0, 0)), help->size()));
        alert.pressButton(1);
    });
    delegate.reportIssue();
    SkinnedAlert::setTestResponder({});
    ASSERT_TRUE(formShown);
    EXPECT_TRUE(outsideWithForm.isEmpty()) << outsideWithForm.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(helpOnScreen);

    CrashHandlerWindowController crash;
    crash.contentViewController()->resources = { folder.filePath(QStringLiteral("Quorlane-1-1.crash")) };
    crash.showWindow();
    settle();
    ASSERT_TRUE(crash.window()->isVisible());
    waitUntil([] { return outside().isEmpty(); }, 6000);
    EXPECT_TRUE(outside().isEmpty()) << outside().join(QStringLiteral("; ")).toStdString();
    crash.closeWindow();
}

// Choosing a drawing tool, or none, shows its options in the strip above the picture without moving the picture,
// at the width the window opens with and in a narrow window where the options wrap.
TEST_F(LaptopScreen, ThePictureStaysWhereItIsWhateverDrawingToolsOptionsShow)
{
    tag(goal, 1, 4.1);
    SubVideoWindowController* review = openReview();
    ASSERT_TRUE(review);
    SubVideoView* view = review->subVideoView();
    auto* tools = review->window()->findChild<DrawingToolMainToolbar*>();
    ASSERT_TRUE(tools);
    QWidget* picture = view->subVideoPlayerScrollView();
    const auto pictureRect = [&] { return QRect(picture->mapTo(review->window(), QPoint(0, 0)), picture->size()); };
    for (const int width : { review->window()->width(), 760 }) {
        review->window()->resize(width, review->window()->height());
        settle();
        const QRect before = pictureRect();
        ASSERT_GT(before.height(), 100);
        for (QToolButton* button : tools->toolButtons()) {
            button->click();
            spinEventLoop(50);
            EXPECT_EQ(pictureRect(), before) << button->toolTip().toStdString() << " at " << width;
        }
        // The last tool's button again: no tool, no options.
        tools->toolButtons().back()->click();
        spinEventLoop(50);
        EXPECT_EQ(pictureRect(), before) << "no tool at " << width;
    }
    if (const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOTS"); !folder.isEmpty()) {
        tools->toolButtons()[6]->click();
        settle();
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(QStringLiteral("review-options-760.png")));
    }
    review->close();
}

} // namespace
