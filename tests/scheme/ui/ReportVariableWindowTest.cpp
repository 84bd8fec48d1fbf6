// The variables window of a report document: the report's variables in their order, added by name and removed,
// the window kept by the document and closed with it.

#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "scheme/HighlightVariable.h"
#include "scheme/ui/VariableWindowController.h"
#include "tests/common/TestSupport.h"
#include "widgets/SkinnedAlert.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct ReportVariableWindow : ::testing::Test {
    std::unique_ptr<ReportDocument> document = std::make_unique<ReportDocument>();
    QPointer<VariableWindowController> window;
    QString typed;
    QStringList alerts;

    void SetUp() override
    {
        VariableWindowController::install();
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts << alert.text();
            if (auto* field = alert.findChild<QLineEdit*>())
                field->setText(typed);
            QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
        });
        document->setDisplayName(QStringLiteral("Match report"));
        // Stored order, not sorted: B before A.
        report().setVariable(QStringLiteral("B"), QStringLiteral("home"));
        report().setVariable(QStringLiteral("A"), std::nullopt);
        document->variablesShow();
        window = qobject_cast<VariableWindowController*>(document->variableWindowController());
        ASSERT_TRUE(window);
        ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    }
    void TearDown() override
    {
        SkinnedAlert::setTestResponder({});
        document->close();
    }
    Report& report() { return *document->report(); }
    QStringList rows() const
    {
        QStringList list;
        QAbstractItemModel* model = window->variableTableView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            list << model->index(row, 0).data().toString() + QStringLiteral(":")
                    + model->index(row, 1).data().toString();
        return list;
    }
    QStringList names() const
    {
        QStringList list;
        for (const auto& variable : document->report()->variables())
            list << variable->name();
        return list;
    }
    void select(std::initializer_list<int> rows)
    {
        QTableView* table = window->variableTableView();
        table->clearSelection();
        for (int row : rows)
            table->selectionModel()->select(
                table->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST_F(ReportVariableWindow, ListsTheReportsVariablesInStoredOrderWithOnlyNameVariablesOffered)
{
    EXPECT_EQ(rows(), (QStringList { "B:Variable", "A:Variable" }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Variables for Match report"));
    EXPECT_FALSE(window->colorVariableButton()->isEnabled());
    EXPECT_FALSE(window->calculationVariableButton()->isEnabled());
    // Not edited here: Edit stays off with a selection, a double click opens nothing.
    select({ 0 });
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("editVariableButton"))->isEnabled());
    window->changeVariable();
    EXPECT_TRUE(alerts.isEmpty());

    // A variable the report registers later (a label's text) shows up too.
    report().registerVariables(QStringLiteral("[C] goals"));
    EXPECT_EQ(rows(), (QStringList { "B:Variable", "A:Variable", "C:Variable" }));
}

TEST_F(ReportVariableWindow, AddsByNameRefusingTakenNamesAndRemovesSelectedRows)
{
    int inspectorUpdates = 0;
    const auto observer = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::updateReportInspectors), &report(),
        [&](const Notification&) { ++inspectorUpdates; });
    const qint64 counter = report().changeCounter();

    typed = QStringLiteral("Opponent");
    window->addVariableButton();
    ASSERT_TRUE(waitUntil([&] { return names().size() == 3; }));
    EXPECT_EQ(names(), (QStringList { "B", "A", "Opponent" }));
    EXPECT_FALSE(report().variables().back()->replacementName());
    EXPECT_EQ(report().changeCounter(), counter + 1);
    EXPECT_TRUE(waitUntil([&] { return inspectorUpdates == 1; }));

    // Exact names only: "b" is another variable; "A" and an empty name are refused with the alert.
    EXPECT_TRUE(window->addVariable(QStringLiteral("b")));
    for (const char* refused : { "A", "" }) {
        alerts.clear();
        EXPECT_FALSE(window->addVariable(QString::fromLatin1(refused))) << refused;
        EXPECT_EQ(alerts.size(), 1) << refused;
    }
    EXPECT_EQ(alerts.front(), QStringLiteral("You need to provide a name for the variable."));
    EXPECT_EQ(names(), (QStringList { "B", "A", "Opponent", "b" }));

    // Rows 0 and 2 go, asked nothing; the keys reach the window as the user presses them.
    alerts.clear();
    select({ 0, 2 });
    QTest::keyClick(window->variableTableView(), Qt::Key_Delete);
    EXPECT_EQ(names(), (QStringList { "A", "b" }));
    EXPECT_EQ(rows(), (QStringList { "A:Variable", "b:Variable" }));
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(report().changeCounter(), counter + 3);
    NotificationCenter::defaultCenter().removeObserver(observer);
}

TEST_F(ReportVariableWindow, IsOneWindowPerDocumentAndClosesWithIt)
{
    document->variablesShow();
    EXPECT_EQ(document->variableWindowController(), window.data());

    // Another report's document gets its own.
    ReportDocument other;
    other.variablesShow();
    EXPECT_NE(other.variableWindowController(), nullptr);
    EXPECT_NE(other.variableWindowController(), window.data());
    other.close();

    document->close();
    EXPECT_TRUE(window.isNull());
    // A closed document shows nothing any more.
    document->variablesShow();
    EXPECT_EQ(document->variableWindowController(), nullptr);
}

} // namespace
