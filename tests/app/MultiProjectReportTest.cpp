// The multi-project report document on real packages and report files in a temporary folder, with its window:
// the report over several projects, the loads followed in the window, the project list, the inspector, closing,
// saving and the folder search for packages that moved.

#include "platform/ApplicationTermination.h"
#include "platform/UndoManager.h"
#include "project/SubVideo.h"
#include "services/PreferenceIdentifier.h"
#include "tests/app/MultiProjectReportSupport.h"
#include "tests/common/OtherUser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTableWidget>
#include <QUrl>

TEST_F(MultiProjectReports, AnOpenedFileCountsItsProjectsAsTheyLoadAndFollowsTheirSettings)
{
    const QString reds = matchPackage("Reds", "Reds", 3);
    const QString blues = matchPackage("Blues", "Blues", 2);
    const QString greens = matchPackage("Greens", "Greens", 4);
    const QString report = attackReport();
    const QString file = reportFile("Season", { reds, blues, greens }, { report });

    const auto document = open(file);
    ASSERT_TRUE(document);
    auto* window = windowOf(*document);
    ASSERT_TRUE(window);
    QStringList subtitles;
    QObject::connect(window->window(), &QWidget::windowTitleChanged, [&](const QString& title) { subtitles << title; });
    EXPECT_TRUE(window->mainViewController()->isLoading());
    ASSERT_TRUE(waitUntil([&] { return document->allProjectsLoaded(); }));
    spinEventLoop(50);
    // The count shows the first load at once, later ones at most ten times a second, and goes with the last.
    ASSERT_GE(subtitles.size(), 2);
    EXPECT_EQ(subtitles.front(), QStringLiteral("Season — Loading 1/3"));
    EXPECT_EQ(subtitles.back(), QStringLiteral("Season"));
    for (qsizetype index = 1; index + 1 < subtitles.size(); ++index)
        EXPECT_EQ(subtitles[index], QStringLiteral("Season — Loading %1/3").arg(index + 1));
    EXPECT_FALSE(window->mainViewController()->isLoading());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(" | ").toStdString();
    // Every project's own row counts under one placeholder name.
    EXPECT_TRUE(countIs(*document, 9));
    EXPECT_FALSE(document->isDocumentEdited()) << "a read marks nothing edited";

    // Hidden from the list: left out, the document is edited, nothing to undo.
    MultiProjectReportsMenuViewController* list = window->menuViewController();
    list->outlineView()->topLevelItem(1)->setSelected(true);
    list->useHideProject();
    EXPECT_TRUE(countIs(*document, 7));
    EXPECT_FALSE(document->projects()[1]->isEnabled());
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_FALSE(document->undoManager()->canUndo());
    list->useHideProject();
    EXPECT_TRUE(countIs(*document, 9));

    // The inspector: another timeline of Reds has no attacks; a value cleared is the project's own no more.
    MultiProjectReportsInspectorViewController* inspector = window->inspectorViewController();
    list->outlineView()->clearSelection();
    list->outlineView()->topLevelItem(0)->setSelected(true);
    ASSERT_EQ(inspector->currentMultiProject(), document->projects()[0]);
    EXPECT_EQ(inspector->activateTimelineButton()->count(), 2);
    EXPECT_EQ(inspector->projectLocation()->text(), reds);
    EXPECT_FALSE(inspector->projectWarning()->isVisible());
    inspector->activateTimeline(inspector->activateTimelineButton()->findText("a-extra"));
    EXPECT_TRUE(countIs(*document, 6));
    EXPECT_EQ(document->projects()[0]->currentTimeline(), QStringLiteral("a-extra"));
    inspector->activateTimeline(inspector->activateTimelineButton()->findText("timeline"));
    EXPECT_TRUE(countIs(*document, 9));

    ASSERT_EQ(inspector->variablesTableView()->rowCount(), 1);
    EXPECT_EQ(inspector->variablesTableView()->item(0, 0)->text(), QStringLiteral("Team"));
    EXPECT_EQ(inspector->variablesTableView()->item(0, 1)->text(), QStringLiteral("Reds"));
    inspector->variablesTableView()->item(0, 1)->setText(QString());
    EXPECT_FALSE(document->projects()[0]->variables().contains("Team"));
    EXPECT_TRUE(countIs(*document, 6)) << "Reds attack no longer reads as [Team] attack";
    inspector->setReplacement(0, QStringLiteral("Reds"));
    EXPECT_TRUE(countIs(*document, 9));
    const quint64 changes = document->changeCountToken();
    inspector->setReplacement(0, QStringLiteral("Reds"));
    EXPECT_EQ(document->changeCountToken(), changes) << "the same value changes nothing";

    // Participation from the inspector: a mixed state counts as off.
    inspector->useThisProjectButton()->setTristate(true);
    inspector->useThisProjectButton()->setCheckState(Qt::PartiallyChecked);
    inspector->useThisProject();
    EXPECT_TRUE(countIs(*document, 6));
    EXPECT_FALSE(document->projects()[0]->isEnabled());

    // Saved and opened again: the lists and the switches, not the timelines.
    bool saved = false;
    document->save([&](const std::optional<Error>& error) { saved = !error; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));
    EXPECT_FALSE(document->isDocumentEdited());
    document->close();
    spinEventLoop(50);
    const auto contents = MultiProjectReportFile::parse(fileBytes(file));
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->reports, QStringList({ report }));
    ASSERT_EQ(contents->projects.size(), 3u);
    EXPECT_FALSE(contents->projects[0].value("isEnabled").toBool());
    EXPECT_EQ(contents->projects[0].value("variables").toObject().value("Team").toString(), QStringLiteral("Reds"));
    const auto again = open(file);
    ASSERT_TRUE(again);
    ASSERT_TRUE(waitUntil([&] { return again->allProjectsLoaded(); }));
    EXPECT_TRUE(countIs(*again, 6));
}

// The report shown while the projects load is computed over them in place once they are in; its file is read
// again only when it changed meanwhile.
TEST_F(MultiProjectReports, TheReportShownWhileLoadingIsComputedInPlaceUnlessItsFileChanged)
{
    const QString reds = matchPackage("Reds", "Reds", 3);
    const QString blues = matchPackage("Blues", "Blues", 2);
    const QString report = attackReport();
    const QString file = reportFile("Season", { reds, blues }, { report });
    for (const bool rewritten : { false, true }) {
        SCOPED_TRACE(rewritten ? "file rewritten while loading" : "file unchanged");
        const auto document = open(file);
        ASSERT_TRUE(document);
        ReportAnalyserView* canvas = windowOf(*document)->mainViewController()->reportView();
        const std::shared_ptr<Report> first = canvas->report();
        ASSERT_TRUE(first);
        ASSERT_FALSE(document->allProjectsLoaded());
        // The same count with the label elsewhere: only a new read shows it there.
        if (rewritten)
            attackReport(QStringLiteral("Attacks"), QPointF(300, 20));
        ASSERT_TRUE(waitUntil([&] { return document->allProjectsLoaded(); }));
        EXPECT_TRUE(countIs(*document, 5));
        EXPECT_EQ(canvas->report() == first, !rewritten);
        EXPECT_EQ(canvas->report()->reportItems().front()->position(), rewritten ? QPointF(300, 20) : QPointF(20, 20));
        document->close();
        spinEventLoop(20);
    }
}

TEST_F(MultiProjectReports, TheProjectListAddsRemovesAndPlaysAcrossProjects)
{
    const QString reds = matchPackage("Reds", "Reds", 2);
    const QString blues = matchPackage("Blues", "Blues", 2);
    const QString greens = matchPackage("Greens", "Greens", 1);
    controller->openMultiProjectReportBuilder();
    std::shared_ptr<MultiProjectReportDocument> document;
    for (const auto& open : DocumentController::shared().documents())
        if (auto multi = std::dynamic_pointer_cast<MultiProjectReportDocument>(open))
            document = multi;
    ASSERT_TRUE(document);
    auto* window = windowOf(*document);
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->mainViewController()->isLoading()) << "no reports: no overlay";
    MultiProjectReportsMenuViewController* list = window->menuViewController();
    QTreeWidget* outline = list->outlineView();
    ASSERT_EQ(outline->topLevelItemCount(), 1);
    EXPECT_EQ(outline->topLevelItem(0)->text(0), QStringLiteral("Drag a project here to start..."));
    EXPECT_EQ(outline->topLevelItem(0)->childCount(), 0);
    outline->topLevelItem(0)->setSelected(true);
    EXPECT_FALSE(window->inspectorViewController()->currentMultiProject());
    list->removeProject();
    list->useHideProject();
    EXPECT_FALSE(document->isDocumentEdited());

    // Dropped on the list with a file of another kind, which is passed over; a drag starting with it is refused.
    const QString notes = folder.filePath("notes.txt");
    writeBytes(notes, "x");
    EXPECT_FALSE(dropFiles(list->dropView(), QStringList { notes, reds }));
    ASSERT_TRUE(dropFiles(list->dropView(), QStringList { reds, notes, blues, greens }));
    ASSERT_EQ(document->projects().size(), 3u);
    EXPECT_EQ(document->projects()[2]->url(), greens);
    EXPECT_TRUE(outline->topLevelItem(0)->text(0).endsWith(QStringLiteral("Loading...")));
    EXPECT_TRUE(window->mainViewController()->isLoading());
    EXPECT_TRUE(document->isDocumentEdited());
    ASSERT_TRUE(waitUntil([&] { return document->allProjectsLoaded(); }));
    spinEventLoop(50);
    EXPECT_EQ(outline->topLevelItem(0)->text(0), QStringLiteral("Reds"));
    EXPECT_EQ(outline->topLevelItem(0)->childCount(), 2);
    EXPECT_FALSE(window->mainViewController()->isLoading());
    list->addProjectFiles({ blues });
    EXPECT_EQ(document->projects().size(), 3u) << "an already-listed package is not added again";

    // A report dropped on the canvas, then a click on its label plays the attacks of every project in one window,
    // each project's in start order, the projects in list order.
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::Playback::Sub::subVideoOrderPlay),
        QStringLiteral("Highlight start time"));
    ReportAnalyserView* canvas = window->mainViewController()->reportView();
    const QString report = attackReport();
    const QString capitals = folder.filePath("Attacks.QORLREPORT");
    ASSERT_TRUE(QFile::copy(report, capitals));
    EXPECT_FALSE(dropFiles(canvas, QStringList { capitals })) << "refused while dragged";
    ASSERT_TRUE(dropFiles(canvas, QStringList { report }));
    EXPECT_TRUE(countIs(*document, 5));
    EXPECT_EQ(document->reports(), QStringList({ report }));
    ASSERT_TRUE(canvas->itemClicked(QPointF(40, 40)));
    ASSERT_EQ(document->subVideos().size(), 1u);
    const auto& played = *document->subVideos().front()->highlights();
    ASSERT_EQ(played.size(), 5u);
    std::vector<double> starts;
    for (const auto& highlight : played)
        starts.push_back(highlight->start());
    EXPECT_EQ(starts, std::vector<double>({ 10, 20, 10, 20, 10 }));
    EXPECT_EQ(played[2]->rowName(), QStringLiteral("Blues attack"));
    Preferences::remove(QString::fromLatin1(PreferenceIdentifier::Playback::Sub::subVideoOrderPlay));
    document->clearSelection();
    document->playSelectedHighlights(false);
    EXPECT_EQ(document->subVideos().size(), 1u) << "nothing selected: no window";

    // Removed through one of its timeline rows, then by Delete on a project row (timeline rows passed over).
    outline->clearSelection();
    outline->topLevelItem(1)->child(0)->setSelected(true);
    list->removeProject();
    ASSERT_EQ(document->projects().size(), 2u);
    EXPECT_EQ(document->projects()[1]->url(), greens);
    EXPECT_TRUE(countIs(*document, 3));
    outline->clearSelection();
    outline->topLevelItem(0)->child(1)->setSelected(true);
    outline->topLevelItem(1)->setSelected(true);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(outline, &press);
    ASSERT_EQ(document->projects().size(), 1u);
    EXPECT_EQ(document->projects()[0]->url(), reds);
    EXPECT_FALSE(window->inspectorViewController()->currentMultiProject());
    EXPECT_TRUE(countIs(*document, 2));

    // Untitled and edited: the close asks; Cancel keeps it open, "Don't Save" lets it close.
    std::optional<bool> closable;
    alertAnswer = 2;
    document->canClose([&](bool yes) { closable = yes; });
    ASSERT_TRUE(waitUntil([&] { return closable.has_value(); }));
    EXPECT_FALSE(*closable);
    EXPECT_TRUE(alerts.back().startsWith("Do you want to save the changes"));
    closable.reset();
    alertAnswer = 1;
    document->canClose([&](bool yes) { closable = yes; });
    ASSERT_TRUE(waitUntil([&] { return closable.has_value(); }));
    EXPECT_TRUE(*closable);
}

TEST_F(MultiProjectReports, ClosingWaitsForTheLoadsAndMovedPackagesAreFoundInAFolder)
{
    const QString reds = matchPackage("Reds", "Reds", 2);
    const QString blues = matchPackage("Blues", "Blues", 3);
    // Blues is listed where it no longer lies.
    const QString gone = folder.filePath(QStringLiteral("old/Blues.Qorlproject"));
    const QString report = attackReport();
    const QString file = reportFile("Season", { reds, gone }, { report });
    QDir().mkpath(folder.filePath("moved"));
    ASSERT_TRUE(QDir().rename(blues, folder.filePath("moved/Blues.Qorlproject")));

    // The question is answered "No": the folder is chosen below by hand.
    alertAnswer = 1;
    const auto document = open(file);
    ASSERT_TRUE(document);
    std::optional<bool> closable;
    document->canClose([&](bool yes) { closable = yes; });
    EXPECT_EQ(closable, false);
    ASSERT_TRUE(waitUntil([&] { return alerts.contains("Wait for all projects to load before closing."); }));
    ASSERT_TRUE(waitUntil([&] { return document->allProjectsLoaded(); }));
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 2; }));
    EXPECT_TRUE(alerts.back().startsWith("Some projects could not be found."));
    EXPECT_TRUE(countIs(*document, 2));
    auto* window = windowOf(*document);
    QTreeWidget* outline = window->menuViewController()->outlineView();
    EXPECT_EQ(outline->topLevelItem(1)->childCount(), 0) << "not found: expandable, no timelines";
    outline->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(window->inspectorViewController()->projectLocation()->text().isEmpty());
    EXPECT_EQ(window->inspectorViewController()->activateTimelineButton()->count(), 0);

    // Another report's loads leave this window as it is.
    const auto other = open(reportFile("Other", { reds }, { report }));
    ASSERT_TRUE(waitUntil([&] { return other->allProjectsLoaded(); }));
    spinEventLoop(50);
    EXPECT_FALSE(window->mainViewController()->isLoading());
    EXPECT_EQ(alerts.size(), 2) << "not asked again for another window's load";

    // Asked again once all are done: "Yes" and the folder chosen in the panel.
    alertAnswer = 0;
    window->projectFinishedLoading(document->projects()[1].get());
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        panel = window->window()->findChild<QFileDialog*>(QStringLiteral("searchFolderPanel"));
        return panel && panel->isVisible();
    }));
    EXPECT_EQ(alerts.size(), 3);
    panel->setDirectory(folder.filePath("moved"));
    static_cast<QDialog*>(panel)->accept();
    ASSERT_TRUE(waitUntil([&] { return document->allProjectsLoaded() && document->projects()[1]->document(); }));
    EXPECT_EQ(document->projects()[1]->url(), folder.filePath("moved/Blues.Qorlproject"));
    EXPECT_TRUE(countIs(*document, 5));
    EXPECT_TRUE(document->isDocumentEdited()) << "the new place is saved";
    EXPECT_EQ(alerts.size(), 3) << "found: not asked again";

    // Loaded and edited: the close saves it first.
    closable.reset();
    document->canClose([&](bool yes) { closable = yes; });
    ASSERT_TRUE(waitUntil([&] { return closable.has_value(); }));
    EXPECT_TRUE(*closable);
    EXPECT_FALSE(document->isDocumentEdited());
    const auto contents = MultiProjectReportFile::parse(fileBytes(file));
    ASSERT_TRUE(contents && contents->projects.size() == 2);
    EXPECT_EQ(contents->projects[1].value("url").toString(),
        MultiProjectReportFile::urlText(folder.filePath("moved/Blues.Qorlproject")));
}

// A multi-project report saved into a folder another user may write into, its temporary swapped for a link to a
// private file of the analyst's the moment before it takes the report's name.
TEST_F(MultiProjectReports, ASaveDefeatedByASwappedTemporarySaysSoAndLeavesTheReport)
{
    const otheruser::SharedFolder shared;
    MultiProjectReportDocument document;
    const QString type = QString::fromLatin1(MultiProjectReportDocument::typeName);
    const QString path = shared.folder + "/R.QorlmultiProjectReport";
    ASSERT_FALSE(document.readFile(R"({"reports": [], "projects": []})", type, path).has_value());
    std::optional<Error> saved = Error("not called");
    document.saveAs(path, [&saved](const std::optional<Error>& error) { saved = error; });
    ASSERT_FALSE(saved);
    document.updateChangeCount(Document::ChangeType::changeDone);
    otheruser::expectSaveDefeatedBySwap(document, shared.secret);
    document.close();
}

TEST_F(MultiProjectReports, TheReaderKeepsWhatItCanAndDropsEntriesWithoutAUrl)
{
    MultiProjectReportDocument document;
    const QString type = QString::fromLatin1(MultiProjectReportDocument::typeName);
    EXPECT_TRUE(document.readFile("{\"reports\": [", type, {}).has_value());
    const QString report = folder.filePath("A.Qorlreport");
    const QByteArray data = QJsonDocument(QJsonObject {
        { "reports", QJsonArray { MultiProjectReportFile::urlText(report) } },
        { "projects", QJsonArray { QJsonObject { { "variables", QJsonObject {} } },
                          QJsonObject { { "url", MultiProjectReportFile::urlText(folder.filePath("X.Qorlproject")) } } } },
        { "lastLoadedReport", "" } }).toJson();
    EXPECT_FALSE(document.readFile(data, type, folder.filePath("R.QorlmultiProjectReport")).has_value());
    EXPECT_EQ(document.reports(), QStringList({ report }));
    EXPECT_FALSE(document.lastLoadedReport());
    ASSERT_EQ(document.projects().size(), 1u) << "the entry without a url is dropped";
    EXPECT_FALSE(document.isDocumentEdited());
    ASSERT_TRUE(waitUntil([&] { return document.allProjectsLoaded(); }));
    EXPECT_FALSE(document.projects()[0]->projectExists());
    const auto written = MultiProjectReportFile::parse(*document.fileData(type));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->projects.size(), 1u);
    EXPECT_FALSE(document.fileData(QStringLiteral("Other")));
    document.close();
}

TEST_F(MultiProjectReports, ThePanelKeepsTheDocumentsTabsAndSaysWhyAReportDoesNotOpen)
{
    const QString reds = matchPackage("Reds", "Reds", 2);
    const QString report = attackReport();
    const QString other = attackReport("Other");
    const QString empty = folder.filePath("Empty.Qorlreport");
    writeBytes(empty, QByteArray());
    const QString array = folder.filePath("Array.Qorlreport");
    writeBytes(array, "[1, 2]");
    // Listed where it is not (nor beside the report under that name): the inspector points it to its place.
    const QString file = reportFile("Season", { folder.filePath("elsewhere/Match.Qorlproject") }, { report, other, report });
    alertAnswer = 1;
    const auto document = open(file);
    ASSERT_TRUE(document);
    ASSERT_TRUE(waitUntil([&] { return document->allProjectsLoaded(); }));
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; })) << "the missing package is asked about";
    auto* window = windowOf(*document);
    MultiProjectReportsMainViewController* panel = window->mainViewController();
    EXPECT_TRUE(countIs(*document, 0));
    window->menuViewController()->outlineView()->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(window->inspectorViewController()->projectWarning()->isVisibleTo(window->window()));
    window->inspectorViewController()->changeLocation(reds);
    EXPECT_TRUE(panel->isLoading());
    ASSERT_TRUE(waitUntil([&] { return document->projects()[0]->document() != nullptr; }));
    // The file's own value for Team stays; the analyst types the package's.
    EXPECT_TRUE(countIs(*document, 0));
    window->inspectorViewController()->setReplacement(0, QStringLiteral("Reds"));
    EXPECT_TRUE(countIs(*document, 2));
    EXPECT_FALSE(panel->isLoading());
    EXPECT_TRUE(document->isDocumentEdited());

    // The overlay once, whatever asks for it.
    panel->showLoading();
    panel->setLoadingMessage(QStringLiteral("Loading 1/2"));
    panel->showLoading();
    EXPECT_EQ(panel->loadingMessage(), QStringLiteral("Loading 1/2"));
    panel->hideLoading();

    // Files that do not open: an alert says why, a load while quitting nothing; the tabs stay.
    alerts.clear();
    EXPECT_FALSE(panel->loadReport(empty));
    EXPECT_TRUE(waitUntil([&] { return alerts == QStringList({ "Empty document" }); }));
    // As every report panel says it of JSON that is no report.
    EXPECT_FALSE(panel->loadReport(array));
    EXPECT_TRUE(waitUntil([&] { return alerts.size() == 2 && alerts.back() == "Error loading the report"; }));
    ApplicationTermination::setTerminating(true);
    EXPECT_FALSE(panel->loadReport(report));
    ApplicationTermination::setTerminating(false);
    EXPECT_EQ(document->reports(), QStringList({ report, other, report }));

    // One of two tabs of the shown report closes that entry alone, and the report stays shown.
    ASSERT_EQ(panel->selectedReport(), report);
    panel->closeReport(2);
    EXPECT_EQ(document->reports(), QStringList({ report, other }));
    EXPECT_EQ(panel->selectedReport(), report);
    panel->closeReport(0);
    EXPECT_EQ(panel->selectedReport(), other) << "the first one left is shown";
    EXPECT_EQ(document->lastLoadedReport(), other);

    // Adding a listed report shows it without a second tab.
    document->addReport(other);
    EXPECT_EQ(document->reports(), QStringList({ other }));
    EXPECT_EQ(panel->tabBar()->count(), 2) << "its tab and +";

    // Closing all forgets every report, in the file too.
    panel->closeAllReports();
    EXPECT_FALSE(panel->selectedReport());
    ASSERT_TRUE(waitUntil([&] { return !document->isDocumentEdited(); }));
    const auto contents = MultiProjectReportFile::parse(fileBytes(file));
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contents->reports.isEmpty());
    EXPECT_FALSE(contents->lastLoadedReport);
    EXPECT_EQ(contents->projects[0].value("url").toString(), MultiProjectReportFile::urlText(reds));
}
