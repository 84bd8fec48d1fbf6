// Find and replace in the report designer: the panel opened from Edit > Find and Replace… (Ctrl+F) over a report
// file with labels, a chart with blocks and a variable selector; Find fading what does not match, the orange
// magnifying glass, the popup reopened during a search, Reset, and a replace-all confirmed, undone and saved.
#include "app/QorlDocumentController.h"
#include "app/ui/ReportWindowController.h"
#include "app/ui/SkinnedReportWindows.h"
#include "platform/DocumentController.h"
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportFile.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ReportItemVariableSelector.h"
#include "reports/ReportSearchReplace.h"
#include "reports/ui/ReportSearchReplaceController.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/TestSupport.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineSearchReplace.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ReportSearchPrefs = PreferenceIdentifier::SearchReplace;

// Writes a small report to a temporary folder, opens it through a real document controller and
// drives the find-and-replace panel by keys, menu actions and direct calls. What the panel did is
// read back from four places: the item visibility flags, the stored preferences, the undo menu and
// the saved file. The tests depend on the order in which the fixture adds its items, since they
// address them by index. The keys listed here are the panel options that outlive a test, so the
// fixture removes them before and after each one.
const char* const reportPanelKeys[] = { ReportSearchPrefs::SearchReplaceOptionsIgnoreCase,
    ReportSearchPrefs::SearchReplaceOptionsFullWordMatch, ReportSearchPrefs::SearchReplaceOptionsOnlyInSelection,
    ReportSearchPrefs::Report::ReportSearchReplaceSearchLabel,
    ReportSearchPrefs::Report::ReportSearchReplaceSearchImage,
    ReportSearchPrefs::Report::ReportSearchReplaceSearchVPBlocks,
    ReportSearchPrefs::Report::ReportSearchReplaceSearchVariables,
    ReportSearchPrefs::Report::ReportSearchReplaceSearchVariableCustomValues };

// Looks through the menus recursively and matches the object name, not the visible text, so
// wording and shortcuts can change without breaking the lookup. Gives null when no action has that
// name.
QAction* reportMenuAction(QMainWindow& window, const char* name)
{
    for (QAction* action : window.menuBar()->findChildren<QAction*>()) {
        if (action->objectName() == QLatin1String(name))
            return action;
    }
    return nullptr;
}

// Builds the report that both tests open. Item indexes follow the order of appending: 0 to 2 are
// the labels, 3 is the chart and 4 the selector.
struct ReportSearchReplaceEndToEnd : ::testing::Test {
    void SetUp() override
    {
        // With the keys gone the panel starts from its defaults, whatever an earlier run stored.
        // The first test checks those defaults.
        for (const char* key : reportPanelKeys)
            Preferences::remove(QString::fromLatin1(key));
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath(QStringLiteral("Match report.Qorlreport"));
        // Labels, a chart whose block names a row, and a selector of the variable.
        const auto written = Report::create(nullptr);
        // Appends one label of 220 by 40. The callers place them 60 apart, so each ends 20 above
        // the next, as with 20 to 60 and then 80 to 120.
        const auto label = [&written](const char* text, QPointF at) {
            auto item = ReportItemLabel::create(ReportItemShapeType::None);
            item->setStringValue(QString::fromLatin1(text));
            item->setPosition(at);
            item->setSize(QSizeF(220, 40));
            written->appendItem(item);
        };
        label("Goals", QPointF(20, 20));
        // The name stands inside longer text here, so a replace has to change part of the string
        // and keep the brackets.
        label("Total [Goals]", QPointF(20, 80));
        // The one item without "Goals" in it, and so the one a search for that word has to fade.
        label("Shots on target", QPointF(20, 140));
        auto chart = ReportItemChart::create(ReportItemChartType::Bar);
        chart->setPosition(QPointF(280, 20));
        chart->setSize(QSizeF(240, 160));
        // Relies on a new bar chart already having a block, as front() on an empty list would be
        // undefined.
        chart->vpBlocks().front()->setParams({ { QStringLiteral("name"), QStringLiteral("Goals by half") } });
        written->appendItem(chart);
        auto selector = ReportItemVariableSelector::create();
        selector->setVariableName(QStringLiteral("Goals"));
        selector->setPosition(QPointF(20, 200));
        selector->setSize(QSizeF(220, 30));
        written->appendItem(selector);
        // The file is a local, so leaving SetUp closes it and flushes the bytes before a test
        // opens the path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*written->data());
    }
    void TearDown() override
    {
        // Runs after a failed assertion too, so a test that stops halfway leaves no options behind
        // for others.
        for (const char* key : reportPanelKeys)
            Preferences::remove(QString::fromLatin1(key));
    }
    // Reads the three label texts from the file on disk, not from the open document. An unreadable
    // or unparsable file gives an empty list and a missing item an empty string, so either shows
    // up as a failed comparison.
    QStringList storedTexts()
    {
        QStringList texts;
        const auto bytes = ReportFile::readBytes(path);
        if (!bytes)
            return texts;
        const auto contents = ReportFile::parse(*bytes);
        if (!contents)
            return texts;
        const QJsonObject items = contents->dictionary.value(QStringLiteral("items")).toObject();
        // The items are stored as an object keyed by their index written as text, not as an array.
        for (const QString& key : { QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2") })
            texts << items.value(key).toObject().value(QStringLiteral("stringValue")).toString();
        return texts;
    }
    // One flag for each item in report order, so an expected list reads as label, label, label,
    // chart, selector.
    static std::vector<bool> visibility(Report& report)
    {
        std::vector<bool> shown;
        for (const auto& item : report.reportItems())
            shown.push_back(item->isVisible());
        return shown;
    }

    QTemporaryDir folder;
    QString path;
};

TEST_F(ReportSearchReplaceEndToEnd, CtrlFSearchesFadesTheRestAndReplaceAllIsOneUndoStepThatSaves)
{
    // The test makes its own controller. The inner block destroys it before the shared one is
    // ended again at the bottom.
    endSharedDocumentController();
    {
        QorlDocumentController controller;
        controller.openDocumentsAndShow({ path });
        ASSERT_EQ(controller.documents().size(), 1u);
        auto* document = dynamic_cast<ReportDocument*>(controller.documents().front().get());
        ASSERT_NE(document, nullptr);
        ReportWindowController* windowController = SkinnedReportWindows::windowController(*document);
        ASSERT_NE(windowController, nullptr);
        QMainWindow* window = windowController->mainWindow();
        ASSERT_TRUE(waitUntil([window] { return window->isVisible(); }, 30000));
        window->activateWindow();
        const auto report = document->report();
        QAction* button = windowController->searchReplaceBtn();
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->property("searching").toBool());

        // Ctrl+F is Edit > Find and Replace…
        QAction* findReplace = reportMenuAction(*window, "findReplace");
        ASSERT_NE(findReplace, nullptr);
        EXPECT_EQ(findReplace->shortcut(), QKeySequence(QKeySequence::Find));
        // Qt matches a window's shortcuts against the active window, so without this the key press
        // below might not reach the menu action.
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        ReportSearchReplaceController* panel = windowController->searchReplaceHover();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->resultLabel()->text(), QStringLiteral("Not searching"));
        EXPECT_TRUE(panel->searchLabel()->isChecked()) << "the defaults";
        EXPECT_FALSE(panel->searchVariables()->isChecked());

        // A box changes nothing until Find.
        panel->searchVariables()->setChecked(true);
        panel->searchVPBlocks()->setChecked(true);
        panel->ignoreCase()->setChecked(false);
        // The ticked box must not have reached the report or the preferences yet. The same two
        // checks after Return expect true, which shows that Find is what applies the options.
        EXPECT_FALSE(report->searchReplace()->searchVariables());
        EXPECT_FALSE(Preferences::getBool(
            QString::fromLatin1(ReportSearchPrefs::Report::ReportSearchReplaceSearchVariables), false));
        QTest::keyClicks(panel->searchField(), QStringLiteral("Goals"));
        // Return in the search field starts the search, with no click on a button.
        QTest::keyClick(panel->searchField(), Qt::Key_Return);
        EXPECT_TRUE(report->searchReplace()->searchVariables());
        EXPECT_TRUE(Preferences::getBool(
            QString::fromLatin1(ReportSearchPrefs::Report::ReportSearchReplaceSearchVariables), false));
        EXPECT_EQ(panel->resultLabel()->text(), QStringLiteral("Searching for Goals"));
        EXPECT_TRUE(button->property("searching").toBool()) << "the orange magnifying glass";
        EXPECT_FALSE(document->isDocumentEdited()) << "a search is no edit";
        // Labels 0 and 1 contain "Goals" and label 2 does not. The chart stays because its block
        // is named "Goals by half" and blocks are ticked, the selector because its variable is
        // "Goals" and variables are ticked.
        EXPECT_EQ(visibility(*report), (std::vector<bool> { true, true, false, true, true }));
        // The next timeline search starts with the case option the panel stored.
        EXPECT_FALSE(Timeline::create(nullptr)->searchReplace()->ignoreCase());

        // Closed during the search and opened again: it shows the search.
        panel->close();
        // Objects given to deleteLater wait for the event loop. Delivering those deletions here
        // settles the closing before the panel is opened again, so the old pointer must not be
        // used until it is fetched anew.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(report->searchReplace()->searching());
        findReplace->trigger();
        panel = windowController->searchReplaceHover();
        ASSERT_NE(panel, nullptr);
        // The text and options come from the search still running on the report, since nothing has
        // been typed into the reopened panel.
        EXPECT_EQ(panel->searchField()->text(), QStringLiteral("Goals"));
        EXPECT_EQ(panel->resultLabel()->text(), QStringLiteral("Searching for Goals"));
        EXPECT_TRUE(panel->searchVariables()->isChecked());
        EXPECT_FALSE(panel->ignoreCase()->isChecked());

        // Replace-all, confirmed.
        AlertAnswerer yes([](const QString&, const QStringList&) { return 0; });
        QTest::keyClicks(panel->replaceField(), QStringLiteral("Points"));
        panel->findChild<QPushButton*>(QStringLiteral("replaceBtn"))->click();
        ASSERT_EQ(yes.texts.size(), 1);
        EXPECT_TRUE(yes.texts[0].contains(QStringLiteral("1 variables in variable selectors")));
        EXPECT_FALSE(button->property("searching").toBool()) << "the replace-all ended the search";
        // All five items show again, including "Shots on target", which the search had faded.
        EXPECT_EQ(visibility(*report), std::vector<bool>(5, true));
        // Fetches the item anew on each call, so it reads the current state after undo and redo.
        // Valid for indexes 0 to 2 only: the cast gives null for the chart and the selector.
        const auto label = [&report](int index) {
            return std::dynamic_pointer_cast<ReportItemLabel>(report->reportItems().at(index))->stringValue();
        };
        EXPECT_EQ(label(0), QStringLiteral("Points"));
        EXPECT_EQ(label(1), QStringLiteral("Total [Points]"));
        // Taken once and read again after the undo, so that later check also needs the undo to
        // restore the name in this same item.
        const auto selector = std::dynamic_pointer_cast<ReportItemVariableSelector>(report->reportItems().back());
        EXPECT_EQ(selector->variableName(), QStringLiteral("Points"));

        // One step of the Edit menu.
        QAction* undo = reportMenuAction(*window, "undo");
        ASSERT_NE(undo, nullptr);
        EXPECT_TRUE(undo->text().contains(QStringLiteral("replace"))) << undo->text().toStdString();
        // A single trigger has to bring back both labels and the variable. If each replacement
        // were its own step, some would still read "Points".
        undo->trigger();
        EXPECT_EQ(label(0), QStringLiteral("Goals"));
        EXPECT_EQ(label(1), QStringLiteral("Total [Goals]"));
        EXPECT_EQ(selector->variableName(), QStringLiteral("Goals"));
        EXPECT_EQ(report->reportItems().at(3)->vpBlocks().front()->params().value(QStringLiteral("name")),
            QStringLiteral("Goals by half"));
        // Redo, then save.
        reportMenuAction(*window, "redo")->trigger();
        EXPECT_EQ(label(0), QStringLiteral("Points"));
        reportMenuAction(*window, "saveDocument")->trigger();
        // Saving may finish after the action returns, so the file is read once the document no
        // longer counts as edited.
        ASSERT_TRUE(waitUntil([&] { return !document->isDocumentEdited(); }, 30000));
        EXPECT_EQ(storedTexts(),
            (QStringList {
                QStringLiteral("Points"), QStringLiteral("Total [Points]"), QStringLiteral("Shots on target") }));

        // Reset empties the panel and shows every item.
        panel = windowController->searchReplaceHover();
        // The panel may or may not still be open after the replace-all, so it is opened again when
        // there is none.
        if (!panel) {
            windowController->searchReplace();
            panel = windowController->searchReplaceHover();
        }
        ASSERT_NE(panel, nullptr);
        panel->searchField()->setText(QStringLiteral("Shots"));
        // Setting the text sends no Return key, so the search is started directly.
        panel->find();
        // The match is now label 2 alone, as neither "Goals" nor "Points" contains "Shots".
        EXPECT_EQ(visibility(*report), (std::vector<bool> { false, false, true, false, false }));
        panel->reset();
        EXPECT_TRUE(panel->searchField()->text().isEmpty());
        EXPECT_TRUE(panel->replaceField()->text().isEmpty());
        EXPECT_EQ(panel->resultLabel()->text(), QStringLiteral("Not searching"));
        EXPECT_FALSE(button->property("searching").toBool());
        EXPECT_EQ(visibility(*report), std::vector<bool>(5, true));
        document->close();
        // Delivers the deletions posted by closing while the controller still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    endSharedDocumentController();
}

// The picture for the documentation, made on request only, under a display with a window manager:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a env QT_QPA_PLATFORM=xcb tests_app
//   --gtest_also_run_disabled_tests --gtest_filter='ReportSearchReplaceEndToEnd.DISABLED_*'
TEST_F(ReportSearchReplaceEndToEnd, DISABLED_TheFadedReportWithThePanelOpen)
{
    const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    // An empty folder name would make the picture's path relative to the working directory, so the
    // test stops here instead.
    ASSERT_FALSE(shots.isEmpty());
    QDir().mkpath(shots);
    endSharedDocumentController();
    {
        QorlDocumentController controller;
        controller.openDocumentsAndShow({ path });
        ASSERT_EQ(controller.documents().size(), 1u);
        auto* document = dynamic_cast<ReportDocument*>(controller.documents().front().get());
        ReportWindowController* windowController = SkinnedReportWindows::windowController(*document);
        QMainWindow* window = windowController->mainWindow();
        window->resize(1100, 620);
        ASSERT_TRUE(waitUntil([window] { return window->isVisible(); }, 30000));
        // A visible window need not have been painted yet. The pauses here and after the search
        // give it time to draw before the screen is captured.
        spinEventLoop(500);
        windowController->searchReplace();
        ReportSearchReplaceController* panel = windowController->searchReplaceHover();
        ASSERT_NE(panel, nullptr);
        panel->searchVariables()->setChecked(true);
        panel->searchVPBlocks()->setChecked(true);
        panel->searchField()->setText(QStringLiteral("Goals"));
        panel->find();
        spinEventLoop(800);
        // The frames include the title bars, and their union covers the panel where it reaches
        // beyond the report window.
        const QRect area = window->frameGeometry().united(panel->frameGeometry());
        const QPixmap screen
            = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        EXPECT_TRUE(screen.save(QDir(shots).filePath(QStringLiteral("report-search-replace.png"))));
        panel->reset();
        document->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    endSharedDocumentController();
}

} // namespace
