/*
 * Opens file panels through the buttons, actions and commands of real windows and checks in which
 * folder each panel starts. The test first builds the windows and looks up their controls, then
 * passes a table of kinds and openers to expectPanelsFollowTheirKind, which walks it twice: the
 * first round chooses something, the second expects that choice's folder and cancels. The openers
 * hold the windows by reference, so these have to stay alive until that call returns.
 */
#include "app/ui/AnalyserViewController.h"
#include "app/ui/AngleLayoutEditorWindowController.h"
#include "app/ui/HighlightschemeWindowController.h"
#include "app/ui/ReportWindowController.h"
#include "app/ui/SkinnedHighlightschemeWindows.h"
#include "playlist/ui/ImageViewWithFinder.h"
#include "reports/ReportDocument.h"
#include "reports/ui/DefaultReportViewController.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/ui/ToolView.h"
#include "scheme/ui/ToolViewHighlightscheme.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"
#include "scheme/ui/VariableReplacementDialog.h"
#include "tests/app/DelegateProjectWindow.h"
#include "tests/app/PanelFolderSupport.h"
#include "timeline/ui/GlobalSearchWindow.h"
#include "widgets/PaneContainer.h"
#include "widgets/ToolViewController.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QTest>

namespace {

// A saved project in its window beside the application's delegate; buttons are clicked by their names.
struct PanelFolders : DelegateProjectWindow {
    // A missing root and a missing button both end in the same failure, which prints the name. The
    // assertion leaves only this function, so an opener that calls it goes on, and the wait for
    // the panel then fails as well.
    static void click(QWidget* root, const char* name)
    {
        auto* button = root ? root->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
};

// The panels of pictures, boards, reports, layouts, variables and folders of projects each open in the documents
// folder at first and then where their kind was last chosen, whatever folder Quorlane was started from.
TEST_F(PanelFolders, everyKindOfFileOpensWhereItWasLastChosen)
{
    auto* tools = qobject_cast<ToolView*>(controller()->contentViewController()->toolPane()->toolView());
    ASSERT_NE(tools, nullptr);
    auto* reports = window()->findChild<DefaultReportViewController*>();
    ASSERT_NE(reports, nullptr);
    ImageViewWithFinder picture;
    // The double click in the table gives no position and so lands in the middle of the widget, at
    // about (60, 45) with this size.
    picture.resize(120, 90);
    picture.show();
    VariableReplacementDialog variables(Highlightscheme::create(), {}, window());
    variables.show();
    GlobalSearchWindow search;
    search.show();
    auto* showLayouts = window()->findChild<QAction*>(QStringLiteral("showAngleLayoutEditor"));
    ASSERT_NE(showLayouts, nullptr);
    auto board = std::make_shared<HighlightschemeDocument>();
    board->makeWindowControllers();
    board->showWindows();
    auto* boardWindow = SkinnedHighlightschemeWindows::windowController(*board)->window();
    ASSERT_NE(boardWindow, nullptr);
    auto* saveReadOnly = boardWindow->findChild<QAction*>(QStringLiteral("saveAsReadOnly"));
    ASSERT_NE(saveReadOnly, nullptr);
    ReportDocument report;
    ReportWindowController designer(&report);
    designer.window()->show();
    QComboBox* dataSets = designer.dataSetPopUp();
    auto* reportReadOnly = designer.window()->findChild<QAction*>(QStringLiteral("saveAsReadOnly"));
    ASSERT_NE(reportReadOnly, nullptr);
    const QDir started(folder.path());
    // The order of rows matters in the first round. The first "documents" row must start in the
    // documents folder and then creates the kind's folder; the two later "documents" rows find
    // that folder present and skip the start check. In the second round all rows must start in
    // their kind's folder.
    expectPanelsFollowTheirKind(started,
        {
            { "documents", [&] { click(&search, "chooseFolder"); } },
            { "images", [&] { QTest::mouseDClick(&picture, Qt::LeftButton); } },
            { "documents", [&] { delegate->combineProjects(); } },
            { "highlightschemes", [&] { tools->openHighlightTabViewItem(); } },
            { "variables", [&] { click(&variables, "buttonImport"); } },
            { "reports", [&] { click(reports, "splashOpenReport"); } },
            { "layouts",
                [&] {
                    // The controller is asked for only after the action has run, as the check on
                    // the next line expects it to exist by then.
                    showLayouts->trigger();
                    ASSERT_NE(delegate->angleLayoutEditorWindowController(), nullptr);
                    click(delegate->angleLayoutEditorWindowController()->window(), "importLayout");
                } },
            { "variables", [&] { click(&variables, "buttonExport"); } },
            { "highlightschemes", [&] { saveReadOnly->trigger(); } }, // a board never saved
            { "documents",
                [&] {
                    // Setting the index from code does not make a combo box emit activated, which
                    // Qt keeps for a choice by the user, so the signal is emitted by hand.
                    dataSets->setCurrentIndex(1); // "Open a dataset..."
                    emit dataSets->activated(1);
                } },
            { "reports", [&] { reportReadOnly->trigger(); } }, // a report never saved
        });
    board->close();
}

} // namespace
