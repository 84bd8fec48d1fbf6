/*
 * Shows a table of highlight statistics for a project's visible timeline rows in a window of its
 * own. showTimelineReport builds the window, fills it and returns a handle, through which the
 * caller reloads, raises or closes it. The table is rebuilt from the document at each reload and
 * keeps no figures between reloads. Closing hides the window and runs the callback; releasing the
 * handle deletes it.
 */
#include "reports/ui/SimpleReportWindowController.h"

#include "platform/Localized.h"
#include "project/ProjectDocument.h"
#include "services/CSV.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

// Owns the window on behalf of the caller. The pointer is guarded, so each call does nothing once
// the window has been destroyed some other way.
class SimpleReportWindowHandle : public ProjectWindows::SimpleReportWindow {
public:
    explicit SimpleReportWindowHandle(SimpleReportWindowController* window)
        : m_window(window)
    {
    }
    ~SimpleReportWindowHandle() override
    {
        if (m_window) {
            // The callback is dropped before the deletion, so that a caller who releases the
            // handle is not called back about it.
            m_window->m_closed = nullptr;
            delete m_window.data();
        }
    }
    void reload() override
    {
        if (m_window)
            m_window->reloadTable();
    }
    void show() override
    {
        if (!m_window)
            return;
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
    void close() override
    {
        if (m_window)
            m_window->close();
    }

private:
    QPointer<SimpleReportWindowController> m_window;
};

namespace {

QIcon simpleReportSwatch(const QColor& color)
{
    // A filled circle 10 pixels wide, with a transparent pixel left on each side so that its
    // smoothed edge is not cut off.
    QPixmap picture(12, 12);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return QIcon(picture);
}

} // namespace

SimpleReportWindowController::SimpleReportWindowController(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SimpleReportWindowController"));
    auto* layout = new QVBoxLayout(this);
    // The four columns must stay in the order in which reloadTable appends its items.
    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels(
        { localized("Name", "simple report column"), localized("Amount", "simple report column"),
            localized("Average", "simple report column"), localized("Total", "simple report column") });
    m_reportTable = new QTableView(this);
    m_reportTable->setObjectName(QStringLiteral("reportTable"));
    m_reportTable->setModel(m_model);
    m_reportTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_reportTable->verticalHeader()->hide();
    m_reportTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(m_reportTable);
    auto* save = new QPushButton(localized("Save as CSV…", "simple report button"), this);
    save->setObjectName(QStringLiteral("csvExport"));
    connect(save, &QPushButton::clicked, this, &SimpleReportWindowController::csvExport);
    layout->addWidget(save, 0, Qt::AlignRight);
    resize(520, 400);
}

SimpleReportWindowController::~SimpleReportWindowController() = default;

std::shared_ptr<ProjectWindows::SimpleReportWindow> SimpleReportWindowController::showTimelineReport(
    ProjectDocument& project, std::function<void()> closed)
{
    // The window has no parent and is not set to delete itself on closing, so the handle returned
    // below is what frees it.
    auto* window = new SimpleReportWindowController;
    const QString name = project.displayName().isEmpty() ? localized("Unknown document", "unknown document name")
                                                         : project.displayName();
    window->setWindowTitle(localized("Timeline Report for %@", "window title for simple report window", name));
    window->m_document = &project;
    window->m_closed = std::move(closed);
    window->reloadTable();
    window->show();
    return std::make_shared<SimpleReportWindowHandle>(window);
}

void SimpleReportWindowController::reloadTable()
{
    // Removing the rows keeps the column headers. When the document is gone the table simply stays
    // empty.
    m_model->setRowCount(0);
    if (!m_document)
        return;
    const double videoEnd = m_document->mainVideo()->maxVideoTime();
    for (const auto& row : m_document->timeline()->rows()) {
        if (!row->isVisible)
            continue;
        double total = 0;
        int counted = 0;
        for (const auto& highlight : row->highlights()) {
            // A highlight that starts at or after the video's end adds no time but is still part
            // of the amount. With lengths of 10, 20 and 30 seconds, the last starting after the
            // end, the row shows amount 3, total 30 and average 30 / 2 = 15.
            if (highlight->start() < videoEnd) {
                total += highlight->end() - highlight->start();
                ++counted;
            }
        }
        auto* name = new QStandardItem(simpleReportSwatch(row->color()), row->name());
        auto* amount = new QStandardItem(QString::number(row->highlights().size()));
        auto* average = new QStandardItem(Functions::timeString(total / double(counted)));
        auto* sum = new QStandardItem(Functions::timeString(total));
        for (auto* item : { amount, average, sum })
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The model takes ownership of the four items and deletes them when the rows are removed.
        m_model->appendRow({ name, amount, average, sum });
    }
}

void SimpleReportWindowController::csvExport()
{
    if (!m_document)
        return;
    m_document->csvTimelineReport();
}

void SimpleReportWindowController::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    logInternal(QStringLiteral("SimpleReportWindowController"), QStringLiteral("windowWillClose(_:)"));
    // The callback is moved out before it runs, so a second close finds none. It may release the
    // handle and with it this window, so no member may be used after the call.
    if (auto closed = std::exchange(m_closed, nullptr))
        closed();
}
