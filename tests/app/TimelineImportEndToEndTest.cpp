#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedAlert.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/ui/SkinnedProjectWindows.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/app/SavedProjectWindow.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/TimelineView.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QFileDialog* visibleOpenPanel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible())
            return panel;
    }
    return nullptr;
}

// A saved project with one angle in its real window.
struct TimelineImportEndToEnd : SavedProjectWindow {
    void SetUp() override
    {
        SavedProjectWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(waitUntil([&] { return timelineView() != nullptr; }));
        const QString video = folder.filePath(QStringLiteral("first.mp4"));
        ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), video));
        bool imported = false;
        ASSERT_FALSE(AddVideoFiles::importVideoFile(*document, video, AddVideoFiles::Mode::newAngle,
            [&](bool success, const std::optional<DocumentFailure>&) { imported = success; }));
        ASSERT_TRUE(waitUntil([&] { return imported; }, 30000));
        ASSERT_EQ(angleCount(), 1u);
    }

    TimelineView* timelineView() const
    {
        auto* controller = SkinnedProjectWindows::mainWindowController(*document);
        return controller && controller->contentViewController()
            ? controller->contentViewController()->findChild<TimelineView*>()
            : nullptr;
    }
    std::size_t angleCount() const { return document->projectAngles().angles()->items.size(); }
};

} // namespace

// A timeline file dropped on the canvas lands in the current timeline. With QUORLANE_SCREENSHOT_DIR set, the window
// is written there as "xml-import.png".
TEST_F(TimelineImportEndToEnd, anXmlFileDroppedOnTheCanvasLandsInTheTimeline)
{
    TimelineView* view = timelineView();
    ASSERT_EQ(view->document(), document.get());
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(fixturesDir() + QStringLiteral("/three-rows-timeline.xml")) });
    const QPoint inside(40, 20);
    QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    EXPECT_TRUE(drop.isAccepted());

    Timeline& timeline = *document->timeline();
    ASSERT_TRUE(waitUntil([&] { return timeline.storedRows().size() == 3; }));
    EXPECT_TRUE(alerts.isEmpty()) << "an empty timeline takes the file without a question";
    EXPECT_EQ(timeline.rowNamed(QStringLiteral("Attack"))->highlights().size(), 2u);
    EXPECT_EQ(timeline.rowNamed(QStringLiteral("Set piece"))->highlights().at(0)->comment(), "Corner & rebound");

    // Any other file is refused with a message, and imports nothing.
    QMimeData text;
    text.setUrls({ QUrl::fromLocalFile(folder.filePath(QStringLiteral("notes.txt"))) });
    QDragEnterEvent offered(inside, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &offered);
    EXPECT_TRUE(offered.isAccepted());
    QDropEvent refused(inside, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &refused);
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_EQ(alerts.front(), QStringLiteral("\"notes.txt\" is neither a timeline nor a report file."));
    EXPECT_EQ(timeline.storedRows().size(), 3u);
    alerts.clear();

    // The commands of File ▸ Import, in order.
    auto* importMenu = window()->findChild<QMenu*>(QStringLiteral("importMenu"));
    ASSERT_NE(importMenu, nullptr);
    QStringList commands;
    for (const QAction* action : importMenu->actions())
        commands << action->objectName();
    EXPECT_EQ(commands,
        (QStringList { "importXML", "importIStatVBall", "importJSON", "importCSV", "importOptaSoccer",
            "importSciSportsEvents", "hawkEyeImportVAR", "importVideo" }));

    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        document->refreshTimelineNow(true);
        spinEventLoop(500);
        QDir().mkpath(shots);
        EXPECT_TRUE(window()->grab().save(QDir(shots).filePath(QStringLiteral("xml-import.png"))));
        // The menu open over the window, as the analyst sees it.
        auto* fileMenu = window()->findChild<QMenu*>(QStringLiteral("fileMenu"));
        ASSERT_NE(fileMenu, nullptr);
        fileMenu->popup(window()->mapToGlobal(QPoint(0, window()->menuBar()->height())));
        spinEventLoop(300);
        fileMenu->setActiveAction(importMenu->menuAction());
        importMenu->popup(fileMenu->mapToGlobal(fileMenu->actionGeometry(importMenu->menuAction()).topRight()));
        spinEventLoop(500);
        const QPixmap screen = window()->screen()->grabWindow(0);
        EXPECT_TRUE(screen.copy(0, 0, 700, 360).save(QDir(shots).filePath(QStringLiteral("menu-import.png"))));
        importMenu->close();
        fileMenu->close();
    }
}

// File ▸ Import ▸ Video… on a one-angle project asks how to add the video; "Add as new angle" makes the second angle,
// its layouts appear, and the project reopens with both angles.
TEST_F(TimelineImportEndToEnd, importVideoAddsASecondAngleThatTheProjectReopensWith)
{
    const std::size_t layoutsBefore = document->angleLayouts()->items.size();
    QAction* importVideo = window()->findChild<QAction*>(QStringLiteral("importVideo"));
    ASSERT_NE(importVideo, nullptr);
    answer = 2; // Add as new angle
    importVideo->trigger();
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = visibleOpenPanel()) != nullptr; }));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Choose a video file to import..."));
    const QString second = folder.filePath(QStringLiteral("second.mp4"));
    ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), second));
    panel->selectFile(second);
    auto* panelButtons = panel->findChild<QDialogButtonBox*>();
    ASSERT_NE(panelButtons, nullptr);
    QPushButton* open = panelButtons->button(QDialogButtonBox::Open);
    ASSERT_NE(open, nullptr);
    open->click();

    ASSERT_TRUE(waitUntil([&] { return angleCount() == 2; }, 30000));
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0], (QStringList { "Replace", "Append", "Add as new angle", "Cancel" }));
    EXPECT_GT(document->angleLayouts()->items.size(), layoutsBefore);
    QStringList titles;
    for (const auto& layout : document->angleLayouts()->items)
        titles << layout->title;
    EXPECT_TRUE(titles.contains(QStringLiteral("2 angles horizontal"))) << titles.join(", ").toStdString();

    ASSERT_FALSE(projecttest::save(*document).has_value());
    document->waitForPendingWrites();
    const QString package = document->fileUrl();
    document->close();
    spinEventLoop(20);
    document.reset();

    projecttest::Opened opened = projecttest::open(package);
    ASSERT_TRUE(opened.document);
    document = opened.document;
    EXPECT_EQ(angleCount(), 2u);
    EXPECT_GT(document->angleLayouts()->items.size(), layoutsBefore);
}
