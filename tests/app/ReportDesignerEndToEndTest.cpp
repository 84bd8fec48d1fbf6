// End to end: a report made from a project's reports panel, a label added on the item canvas, its graph built on
// the block canvas with the mouse and the row's name box, the label counting the row; saved, and shown by the panel.
#include "app/QorlDocumentController.h"
#include "app/ui/ReportWindowController.h"
#include "app/ui/SkinnedReportWindows.h"
#include "reports/Report.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ReportTimeline.h"
#include "reports/ui/ReportAnalyserView.h"
#include "reports/ui/ReportAnalyserViewController.h"
#include "reports/ui/ReportBlockControls.h"
#include "reports/ui/ReportProgrammingView.h"
#include "reports/ui/ReportView.h"
#include "reports/ui/ReportViewController.h"
#include "tests/app/SubVideoWindowFixture.h"
#include "widgets/SkinnedWindowController.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>

namespace {

using Block = std::shared_ptr<ReportItemVPBlock>;

void mouse(QWidget* view, QEvent::Type type, QPointF at)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
    QCoreApplication::processEvents();
}

// A drag on the block canvas from one block's output to the other's input: a new connection.
void connectBlocks(ReportProgrammingView* canvas, const Block& from, const Block& to)
{
    canvas->grab();
    mouse(canvas, QEvent::MouseButtonPress, from->outputConnector());
    mouse(canvas, QEvent::MouseMove, to->inputConnectorRect()->center());
    mouse(canvas, QEvent::MouseButtonRelease, to->inputConnectorRect()->center());
}

Block blockOf(const ReportItem& item, VPType type, std::optional<VPEndPointType> endPoint = std::nullopt)
{
    for (const auto& block : item.vpBlocks()) {
        if (block->type() == type && (!endPoint || block->endPointType() == endPoint))
            return block;
    }
    return nullptr;
}

std::optional<QString> shownValue(ReportItemLabel& label)
{
    return label.computeResult().value;
}

struct ReportDesignerEndToEnd : SubVideoWindows { };

TEST_F(ReportDesignerEndToEnd, AReportMadeFromTheProjectCountsItsRowAndShowsInThePanel)
{
    for (double start : { 1.0, 4.0, 7.0 })
        tag(goal, start, start + 1)->selected = false;
    tag(shot, 10, 12)->selected = false;
    endSharedDocumentController();
    {
        QorlDocumentController controller;
        document->setFileType(QString::fromLatin1(ProjectDocument::typeName));
        // As a project made by "New" has: without a current timeline it offers the designer no data set.
        document->setCurrentTimeline(QString::fromLatin1(ProjectDocument::defaultTimelineName));
        controller.addDocument(document);
        auto* panel = dynamic_cast<ReportAnalyserViewController*>(document->reportPane());
        ASSERT_NE(panel, nullptr);

        // "New" in the project's reports panel: the designer starts with the project as its data set.
        panel->newReport();
        std::shared_ptr<ReportDocument> made;
        for (const auto& open : controller.documents()) {
            if (auto report = std::dynamic_pointer_cast<ReportDocument>(open))
                made = report;
        }
        ASSERT_TRUE(made);
        ReportWindowController* window = SkinnedReportWindows::windowController(*made);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->dataSetPopUp()->currentText(), document->displayName());
        const auto report = made->report();
        ASSERT_TRUE(report->timeline());
        EXPECT_EQ(report->timeline()->timeline(), document->timeline());

        // "Add a label": it is selected, and the block canvas shows its graph.
        window->addLabelAction()->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(report->reportItems().size(), 1u);
        auto label = std::dynamic_pointer_cast<ReportItemLabel>(report->reportItems().front());
        ASSERT_TRUE(label);
        label->setSize(QSizeF(220, 60));
        ReportViewController* content = window->contentViewController();
        ReportProgrammingView* blocks = content->programmingView();
        ASSERT_EQ(blocks->selectedItem(), label);

        // Highlights of the row "Goal" between the Timeline block and the text end point ("Count").
        content->addButton(VPType::Highlights)->trigger();
        QCoreApplication::processEvents();
        const Block rows = blockOf(*label, VPType::Highlights);
        const Block start = blockOf(*label, VPType::Timeline);
        const Block text = blockOf(*label, VPType::EndPoint, VPEndPointType::Default);
        ASSERT_TRUE(rows && start && text);
        EXPECT_EQ(text->params().value(QStringLiteral("filter"), QStringLiteral("Count")).toString(), "Count");
        connectBlocks(blocks, start, rows);
        connectBlocks(blocks, rows, text);
        ASSERT_EQ(rows->inputs(), std::vector { start });
        ASSERT_EQ(text->inputs(), std::vector { rows });
        // The row's name is chosen in the selected block's name box.
        blocks->grab();
        mouse(blocks, QEvent::MouseButtonPress, rows->frame().topLeft() + QPointF(8, 8));
        mouse(blocks, QEvent::MouseButtonRelease, rows->frame().topLeft() + QPointF(8, 8));
        blocks->grab();
        ReportComboBox* name = blocks->highlightComboBox();
        ASSERT_TRUE(name->isVisibleTo(blocks));
        const int goalIndex = name->findText(QStringLiteral("Goal"));
        ASSERT_GE(goalIndex, 0) << "the project's rows are offered";
        name->setCurrentIndex(goalIndex);
        name->commitSelectedValue();
        EXPECT_EQ(rows->params().value(QStringLiteral("name")).toString(), "Goal");
        EXPECT_TRUE(waitUntil([&] { return shownValue(*label) == QStringLiteral("3"); }))
            << shownValue(*label).value_or("none").toStdString();

        // Saved, and shown with the same count in the project's panel.
        const QString path = folder.filePath(QStringLiteral("Goals.Qorlreport"));
        std::optional<Error> error = Error(QStringLiteral("no answer"));
        made->saveAs(path, [&error](const std::optional<Error>& result) { error = result; });
        ASSERT_TRUE(waitUntil([&] { return !error || error->localizedDescription() != "no answer"; }));
        ASSERT_FALSE(error) << error->localizedDescription().toStdString();
        document->addReport(path);
        ASSERT_TRUE(panel->selectedReport());
        EXPECT_EQ(*panel->selectedReport(), path);
        const auto shown = panel->reportView()->report();
        ASSERT_EQ(shown->reportItems().size(), 1u);
        auto reloaded = std::dynamic_pointer_cast<ReportItemLabel>(shown->reportItems().front());
        ASSERT_TRUE(reloaded);
        EXPECT_TRUE(waitUntil([&] { return shownValue(*reloaded) == QStringLiteral("3"); }));

        const QString screenshots = qEnvironmentVariable("QUORLANE_SCREENSHOTS");
        if (!screenshots.isEmpty()) {
            window->window()->resize(1280, 800);
            window->window()->show();
            label->setSelected(true);
            content->reportView()->update();
            spinEventLoop(300);
            window->window()->grab().save(QDir(screenshots).filePath(QStringLiteral("report-designer.png")));
            // The saved report in the project's panel.
            for (QObject* controller : document->windowControllers()) {
                if (auto* projectWindow = qobject_cast<SkinnedWindowController*>(controller)) {
                    projectWindow->window()->raise();
                    spinEventLoop(300);
                    projectWindow->window()->grab().save(
                        QDir(screenshots).filePath(QStringLiteral("report-designer-panel.png")));
                    break;
                }
            }
        }
        made->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        controller.removeDocument(document.get());
    }
    endSharedDocumentController();
}

} // namespace
