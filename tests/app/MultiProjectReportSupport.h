/*
 * Builds the files a multi-project report works on in a temporary folder, opens the report through
 * the shared document controller and reads back the number its first label shows. The packages and
 * the report are made to fit together: the label counts rows named "[Team] attack", and each
 * package has such a row for its own team. Loading and counting finish later than the calls that
 * start them, so the helpers run the event loop until the result is there. Alerts are recorded and
 * answered without a user, which keeps a test from blocking on one.
 */
#pragma once

// Real project packages, a report counting "[Team] attack" and an open multi-project report with its window, for
// the tests of the multi-project report document and its panes.

#include "app/QorlDocumentController.h"
#include "app/ui/MultiProjectReportsWindowController.h"
#include "platform/DocumentController.h"
#include "platform/NotificationName.h"
#include "platform/UserDefaults.h"
#include "project/MultiProjectReportDocument.h"
#include "project/ProjectDocument.h"
#include "reports/MultiProject.h"
#include "reports/MultiProjectReportFile.h"
#include "reports/ReportItemLabel.h"
#include "reports/ui/MultiProjectReportsInspectorViewController.h"
#include "reports/ui/MultiProjectReportsMainViewController.h"
#include "reports/ui/MultiProjectReportsMenuView.h"
#include "reports/ui/MultiProjectReportsMenuViewController.h"
#include "reports/ui/ReportAnalyserView.h"
#include "scheme/HighlightVariable.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "tests/project/ProjectPackageSupport.h"
#include "tests/reports/ReportGraphSupport.h"
#include "tests/reports/ReportTestSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "widgets/SkinnedAlert.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

struct MultiProjectReports : ::testing::Test {
    // Declared first because the defaults file below lies in it; it is therefore also destroyed
    // last.
    QTemporaryDir temporary;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    QDir folder;
    std::unique_ptr<QorlDocumentController> controller;
    QStringList alerts;
    // The answer given to every alert (its button index).
    int alertAnswer = 0;

    void SetUp() override
    {
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        // The canonical path, so that paths built here still compare equal to resolved ones when
        // the temporary folder is reached through a symbolic link.
        folder = QDir(QDir(temporary.path()).canonicalPath());
        // The previous shared controller is ended before this test's own is made.
        endSharedDocumentController();
        controller = std::make_unique<QorlDocumentController>();
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts.append(alert.text());
            // Copied when the alert appears, so a later change of alertAnswer affects only later
            // alerts.
            const int answer = alertAnswer;
            // Pressed from the event loop, not from inside the responder. With the alert as
            // context, the press is dropped if the alert is destroyed first.
            QTimer::singleShot(0, &alert, [&alert, answer] { alert.pressButton(answer); });
        });
    }
    void TearDown() override
    {
        for (const auto& open : DocumentController::shared().documents()) {
            if (auto* report = qobject_cast<MultiProjectReportDocument*>(open.get())) {
                // Loading is let finish before the close, while the responder can still answer an
                // alert it raises.
                waitUntil([report] { return report->allProjectsLoaded(); });
                report->close();
            }
        }
        spinEventLoop(50);
        // The responder captures this fixture, so it is taken away before the fixture goes.
        SkinnedAlert::setTestResponder({});
        controller.reset();
        UserDefaults::setStandardForTesting(nullptr);
    }

    // A project whose current timeline "timeline" has the row "<team> attack" with `attacks` highlights (starting
    // at 10, 20, …) and "<team> defence" with one; the variable Team is `team`. Its second timeline "a-extra" has
    // no attacks.
    QString matchPackage(const QString& name, const QString& team, int attacks)
    {
        const QString package = folder.filePath(name + QStringLiteral(".Qorlproject"));
        ProjectDocument document;
        document.setCurrentTimeline(QStringLiteral("timeline"));
        const auto attack = document.timeline()->addRow(team + QStringLiteral(" attack"), Qt::red, false);
        // Three attacks, for example, run 10–14, 20–24 and 30–34, so none overlap.
        for (int index = 0; index < attacks; ++index)
            attack->addHighlight(std::make_shared<Highlight>(attack, 10.0 * (index + 1), 10.0 * (index + 1) + 4),
                { .quiet = true, .plain = true });
        const auto defence = document.timeline()->addRow(team + QStringLiteral(" defence"), Qt::blue, false);
        defence->addHighlight(std::make_shared<Highlight>(defence, 5, 8), { .quiet = true, .plain = true });
        document.setVariables({ std::make_shared<HighlightVariable>(QStringLiteral("Team"), team) });
        EXPECT_FALSE(projecttest::saveAs(document, package).has_value());
        document.close();
        // The second timeline is the saved one with its rows renamed, "Reds attack" becoming "Reds
        // corner". Its name sorts before "timeline", so a report that took the first timeline by
        // name instead of the current one would count no attacks.
        QJsonObject extra = projecttest::readJson(package + QStringLiteral("/timeline.json"));
        QFile file(package + QStringLiteral("/a-extra.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(extra).toJson().replace(" attack", " corner"));
        return package;
    }

    // A report whose one label counts the highlights of "[Team] attack".
    QString attackReport(const QString& name = QStringLiteral("Attacks"), QPointF at = QPointF(20, 20))
    {
        auto label = emptyLabel();
        label->setStringValueResult(true);
        label->setPosition(at);
        label->setSize(QSizeF(200, 60));
        // The blocks form one chain, timeline to highlights to end point; the label's result is
        // the set of highlights that reaches the end.
        const auto start = addBlock(label, VPType::Timeline);
        const auto rows = addBlock(label, VPType::Highlights, named(QStringLiteral("[Team] attack")));
        link(start, rows);
        link(rows, addBlock(label, VPType::EndPoint));
        const QString path = folder.filePath(name + QStringLiteral(".Qorlreport"));
        writeBytes(path, *reportWith({ label })->data());
        return path;
    }

    // A multi-project report file listing the packages and the reports.
    QString reportFile(const QString& name, const QStringList& packages, const QStringList& reports)
    {
        // Team is taken from the package's file name, "Reds.Qorlproject" giving "Reds", so callers
        // give matchPackage the same text as name and team.
        MultiProjectReportFile::Contents contents;
        contents.reports = reports;
        // Each package's Team as its own value, as an added project takes it from the package.
        for (const QString& package : packages)
            contents.projects.push_back(QJsonObject { { "url", MultiProjectReportFile::urlText(package) },
                { "variables", QJsonObject { { "Team", QFileInfo(package).completeBaseName() } } },
                { "isEnabled", true } });
        const QString path = folder.filePath(name + QStringLiteral(".QorlmultiProjectReport"));
        writeBytes(path, MultiProjectReportFile::write(contents));
        return path;
    }

    // Turns the callback of the controller into a return value by waiting for it. Null when the
    // opening fails or gives another kind of document; an error is also recorded as a test
    // failure.
    std::shared_ptr<MultiProjectReportDocument> open(const QString& path)
    {
        std::shared_ptr<MultiProjectReportDocument> opened;
        bool ended = false;
        DocumentController::shared().openDocument(
            path, true, [&](std::shared_ptr<Document> document, bool, const std::optional<Error>& error) {
                EXPECT_FALSE(error) << (error ? error->localizedDescription().toStdString() : std::string());
                opened = std::dynamic_pointer_cast<MultiProjectReportDocument>(document);
                ended = true;
            });
        EXPECT_TRUE(waitUntil([&] { return ended; }));
        return opened;
    }

    // A drag of the files over `target` and, when it is taken, their drop; whether the drag was taken.
    static bool dropFiles(QWidget* target, const QStringList& paths)
    {
        // Can live on the stack because sendEvent delivers both events before it returns.
        QMimeData files;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        files.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A refused drag ends here without a drop, as it would for a user.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return true;
    }

    static MultiProjectReportsWindowController* windowOf(const MultiProjectReportDocument& document)
    {
        // Null when the document has no window or one of another class.
        return dynamic_cast<MultiProjectReportsWindowController*>(document.window());
    }
    // The count the shown report's label gives, once computed.
    static std::optional<std::size_t> shownCount(const MultiProjectReportDocument& document)
    {
        auto* window = windowOf(document);
        ReportAnalyserView* canvas = window ? window->mainViewController()->reportView() : nullptr;
        const auto report = canvas ? canvas->report() : nullptr;
        // Only the first item is looked at, so a test's report needs its counting label in front.
        // No value means that nothing is computed yet, which differs from a count of 0.
        if (!report || report->reportItems().empty())
            return std::nullopt;
        const auto label = std::dynamic_pointer_cast<ReportItemLabel>(report->reportItems().front());
        const auto result = label ? label->currentResult() : std::nullopt;
        if (!result)
            return std::nullopt;
        return result->size();
    }
    static bool countIs(const MultiProjectReportDocument& document, std::size_t count)
    {
        // An empty optional equals no number, so waiting for 0 still needs a computed result. A
        // count already shown passes at once: to see the effect of a change, expect a different
        // number, as in 5 before hiding a project and 3 after.
        const bool reached = waitUntil([&] { return shownCount(document) == count; }, 20000);
        if (!reached) {
            const auto shown = shownCount(document);
            // Reports what was shown instead, since the returned bool alone would not tell a wrong
            // count from a missing one.
            ADD_FAILURE() << "the report shows " << (shown ? std::to_string(*shown) : std::string("nothing"));
        }
        return reached;
    }
};
