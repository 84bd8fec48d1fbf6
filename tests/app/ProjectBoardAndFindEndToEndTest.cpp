// The tagging road's first steps in the real project window: a new project makes its board from the project window
// (the File menu every document window carries, the tool pane and its Highlight schemes menu), and the timeline's
// find panel opens at its button without covering what it found.

#include "app/QorlDocumentController.h"
#include "app/ui/AnalyserViewController.h"
#include "app/ui/HighlightschemeWindowController.h"
#include "app/ui/SkinnedHighlightschemeWindows.h"
#include "project/AddVideoFiles.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/ui/ToolView.h"
#include "scheme/ui/ToolViewHighlightscheme.h"
#include "tests/app/SavedProjectWindow.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/TimelineSearchReplaceController.h"
#include "timeline/ui/TimelineView.h"
#include "timeline/ui/TimelineViewController.h"
#include "widgets/PaneContainer.h"
#include "widgets/ToolViewController.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace {

// The File items of a menu bar's File menu, by name, up to the first separator.
QStringList fileItems(QMainWindow& window)
{
    QStringList names;
    QMenu* file = window.menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    if (!file)
        return names;
    for (QAction* action : file->actions()) {
        if (action->isSeparator())
            break;
        names << (action->menu() ? action->menu()->objectName() : action->objectName());
    }
    return names;
}

struct ProjectBoardAndFind : SavedProjectWindow {
    std::unique_ptr<QorlDocumentController> documents;

    void SetUp() override
    {
        endSharedDocumentController();
        documents = std::make_unique<QorlDocumentController>();
        SavedProjectWindow::SetUp();
    }
    void TearDown() override
    {
        SavedProjectWindow::TearDown();
        for (const auto& open : std::vector(documents->documents()))
            open->close();
        spinEventLoop(20);
        documents.reset();
    }
    ToolView* tools() const
    {
        return qobject_cast<ToolView*>(controller()->contentViewController()->toolPane()->toolView());
    }
    std::vector<std::shared_ptr<HighlightschemeDocument>> boards() const
    {
        std::vector<std::shared_ptr<HighlightschemeDocument>> found;
        for (const auto& open : documents->documents())
            if (auto board = std::dynamic_pointer_cast<HighlightschemeDocument>(open))
                found.push_back(board);
        return found;
    }
};

TEST_F(ProjectBoardAndFind, ANewProjectMakesItsBoardFromItsWindowAndFindKeepsWhatItFoundInSight)
{
    const QStringList shared { "newDocument", "openHighlightschemeBuilderWindow", "openMultiProjectReportBuilder",
        "newStandalonePlaylist",
        "synergyImport", "combineProjects", "convertSportsCodeToProject", "convertSportsCodeToStandalonePlaylist",
        "downloadHeskAProject", "openDocument", "openRecentMenu" };
    EXPECT_EQ(fileItems(*window()).mid(0, shared.size()), shared);

    // No board yet: the start tab and the Highlight schemes menu each make one, in the scheme editor.
    ASSERT_TRUE(waitUntil([&] { return tools() != nullptr; }));
    QMenu* schemes = tools()->highlightschemesMenu();
    emit schemes->aboutToShow();
    QAction* fromMenu = schemes->findChild<QAction*>(QStringLiteral("newHighlightscheme"));
    for (QAction* action : schemes->actions())
        if (action->objectName() == QStringLiteral("newHighlightscheme"))
            fromMenu = action;
    ASSERT_TRUE(fromMenu);
    auto* fromTab = tools()->findChild<QPushButton*>(QStringLiteral("splashNewHighlightscheme"));
    ASSERT_TRUE(fromTab);
    fromTab->click();
    ASSERT_EQ(boards().size(), 1u);
    QWidget* editor = SkinnedHighlightschemeWindows::windowController(*boards().front())->window();
    ASSERT_TRUE(waitUntil([&] { return editor->isVisible(); }));
    // Its window carries the same File items.
    auto* editorWindow = qobject_cast<QMainWindow*>(editor);
    ASSERT_TRUE(editorWindow);
    EXPECT_EQ(fileItems(*editorWindow).mid(0, shared.size()), shared);
    fromMenu->trigger();
    EXPECT_EQ(boards().size(), 2u);
    // Saved, the board made from the project's window opens in its tool pane, once.
    const QString boardPath = folder.filePath(QStringLiteral("Board.Qorlhighlightscheme"));
    const auto tabsOf = [&](const QString& path) {
        int tabs = 0;
        for (int index = 0; index < tools()->tabView()->count(); ++index)
            if (ToolViewHighlightscheme* tab = tools()->highlightschemeTab(index); tab && tab->url() == path)
                ++tabs;
        return tabs;
    };
    EXPECT_EQ(tabsOf(boardPath), 0);
    for (int save = 0; save < 2; ++save) {
        std::optional<std::optional<Error>> saved;
        boards().front()->saveAs(boardPath, [&](const std::optional<Error>& error) { saved = error; });
        ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
        ASSERT_EQ(*saved, std::nullopt) << (*saved)->localizedDescription().toStdString();
        ASSERT_TRUE(waitUntil([&] { return tabsOf(boardPath) > 0; }));
        spinEventLoop(50);
        EXPECT_EQ(tabsOf(boardPath), 1);
    }

    // A tagged video, zoomed in: "Goal" where a panel opening over the rows from its button would cover it.
    const QString video = folder.filePath(QStringLiteral("match.mp4"));
    ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(16, QSize(320, 180)), video));
    std::optional<bool> imported;
    ASSERT_FALSE(AddVideoFiles::importVideoFile(*document, video, AddVideoFiles::Mode::newAngle,
        [&](bool success, const std::optional<DocumentFailure>&) { imported = success; }));
    ASSERT_TRUE(waitUntil([&] { return imported.has_value(); }, 20000));
    auto goal = document->timeline()->addRow(QStringLiteral("Goal"), QColor(220, 60, 60), false);
    auto shot = document->timeline()->addRow(QStringLiteral("Shot"), QColor(60, 120, 220), false);
    auto found = goal->addHighlight(std::make_shared<Highlight>(goal, 1, 2));
    shot->addHighlight(std::make_shared<Highlight>(shot, 9, 11));
    document->setZoom(4);
    document->refreshTimelineNow(true);

    spinEventLoop(300); // the window settles on the screen first
    auto* pane = qobject_cast<TimelineViewController*>(controller()->contentViewController()->timelinePane()->content());
    ASSERT_TRUE(pane);
    auto* button = pane->findChild<QToolButton*>(QStringLiteral("searchReplaceButton"));
    ASSERT_TRUE(button);
    button->click();
    TimelineSearchReplaceController* panel = pane->searchReplacePanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }));
    QTest::keyClicks(panel->searchField(), QStringLiteral("Goal"));
    panel->find();
    ASSERT_TRUE(waitUntil([&] { return !shot->isVisible || !shot->highlights().front()->isVisible; }));
    spinEventLoop(100);

    // Anchored at the button: it touches the button's column and lies above or below it.
    const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
    const QRect shown = panel->frameGeometry();
    EXPECT_TRUE(shown.left() <= at.right() && at.left() <= shown.right()) << "touches the button's column";
    EXPECT_TRUE(shown.top() >= at.bottom() || shown.bottom() <= at.top());
    // The highlight found (the first row's) is in sight, out from under the panel.
    QScrollArea* scroll = pane->timelineViewScroll();
    const QPoint origin = scroll->viewport()->mapToGlobal(
        QPoint(-scroll->horizontalScrollBar()->value(), -scroll->verticalScrollBar()->value()));
    const QRect bar(QPoint(origin.x() + int(pane->timelineView()->xForTime(found->start())), origin.y()),
        QPoint(origin.x() + int(pane->timelineView()->xForTime(found->end())), origin.y() + int(TimelineView::rowHeight) - 1));
    EXPECT_FALSE(bar.intersects(shown)) << "found " << bar.x() << "," << bar.y() << " " << bar.width() << "×" << bar.height()
                                         << ", panel " << shown.x() << "," << shown.y() << " " << shown.width() << "×"
                                         << shown.height();
    const QRect canvas(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
    EXPECT_TRUE(canvas.intersects(bar)) << "and on the canvas's visible part";
    panel->reset();
    panel->close();
}

} // namespace
