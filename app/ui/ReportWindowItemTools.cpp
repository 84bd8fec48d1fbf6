// The report designer window's tools that add items: a label, the charts and shapes menus, an image and a
// variable selector.
#include "app/ui/ReportWindowController.h"

#include "platform/Localized.h"
#include "reports/ReportItemChartType.h"
#include "reports/ReportItemShapeType.h"

#include <QAction>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>

// Adds the charts, shapes, image and variable selector buttons to the toolbar, which must exist
// before buildItemTools runs. Image and variable selector act on the document at once. Charts and
// shapes first build a fresh menu and show it with popUp, and the chosen entry then adds the item.
// Each handler tests the document when it runs, so a button or entry used after the document is
// gone does nothing.
void ReportWindowController::buildItemTools()
{
    const auto add = [this](const QString& title, const char* name, auto handler) {
        QAction* action = m_toolbar->addAction(title);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    m_chartsAction
        = add(localized("Charts", "report window toolbar"), "chartsMenu", [this] { popUp(makeChartsMenu()); });
    m_shapesAction
        = add(localized("Shapes", "report window toolbar"), "shapesMenu", [this] { popUp(makeShapesMenu()); });
    m_imageAction = add(localized("Image", "report window toolbar"), "imageMenu", [this] {
        if (m_document)
            m_document->addImage();
    });
    m_variableSelectorAction
        = add(localized("Variable selector", "report window toolbar"), "addVariableSelector", [this] {
              if (m_document)
                  m_document->addVariableSelector();
          });
}

void ReportWindowController::popUp(QMenu* menu)
{
    // The menus are children of the main window, so without this each click would leave another
    // one behind until the window goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // An empty menu has no first action to take. Given an action, popup places the menu so that
    // this entry lies at the pointer.
    if (!menu->actions().isEmpty())
        menu->popup(QCursor::pos(), menu->actions().constFirst());
}

// The entries come from the table below, so a further chart type needs a row there to appear.
QMenu* ReportWindowController::makeChartsMenu()
{
    auto* menu = new QMenu(mainWindow());
    menu->setObjectName(QStringLiteral("chartsMenu"));
    const std::pair<ReportItemChartType, const char*> charts[] = {
        { ReportItemChartType::Pie, "Pie" },
        { ReportItemChartType::Bar, "Bar" },
        { ReportItemChartType::HorizontalBar, "Horizontal bar" },
    };
    for (const auto& [type, title] : charts) {
        QAction* entry = menu->addAction(localized(title, "Name of the report item chart type."));
        // The handler runs after the local table is gone, so it keeps its own copy of the type.
        // The copy is named explicitly because a structured binding cannot be captured directly
        // before C++20.
        connect(entry, &QAction::triggered, this, [this, type = type] {
            if (m_document)
                m_document->addChart(type);
        });
    }
    return menu;
}

// Unlike the charts, the entries follow allReportItemShapeTypes, so a shape added to that list
// shows up here in its order.
QMenu* ReportWindowController::makeShapesMenu()
{
    auto* menu = new QMenu(mainWindow());
    menu->setObjectName(QStringLiteral("shapesMenu"));
    for (const ReportItemShapeType shape : allReportItemShapeTypes()) {
        // None stands for no shape, so it is not offered as something to add.
        if (shape == ReportItemShapeType::None)
            continue;
        QAction* entry = menu->addAction(localizedName(shape));
        connect(entry, &QAction::triggered, this, [this, shape] {
            if (m_document)
                m_document->addShape(shape);
        });
    }
    return menu;
}
