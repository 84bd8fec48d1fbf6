// The designer's commands on the document's report: the selection, the clipboard and new items of every kind.
#include "reports/ReportDocument.h"

#include "reports/Report.h"
#include "reports/ReportItemArchive.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemImage.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVariableSelector.h"
#include "services/ImageExtensions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

namespace {

// The longer side of an image item made from a pasted picture.
constexpr double reportPastedImageSide = 200;

// Scales the longer side to 200 and the other in proportion: a 400 by 100 picture gives 200 by 50,
// a 100 by 400 one gives 50 by 200. A square takes the second branch and becomes 200 by 200.
QSizeF reportPastedImageSize(const QSize& picture)
{
    const double width = picture.width();
    const double height = picture.height();
    if (width > height)
        return { reportPastedImageSide, reportPastedImageSide * height / width };
    return { reportPastedImageSide * width / height, reportPastedImageSide };
}

} // namespace

void ReportDocument::selectAll()
{
    if (m_report)
        m_report->selectAll();
}

void ReportDocument::copy()
{
    if (!m_report)
        return;
    const auto selected = m_report->selectedItems();
    if (selected.empty())
        return;
    auto mime = std::make_unique<QMimeData>();
    ReportItemArchive::write(*mime, selected);
    // The clipboard is replaced only when the archive really wrote an item; otherwise the unique
    // pointer deletes the unused data. After release() the clipboard owns the object.
    if (ReportItemArchive::hasItem(*mime))
        QGuiApplication::clipboard()->setMimeData(mime.release());
}

void ReportDocument::cut()
{
    if (!m_report || m_report->selectedItems().empty())
        return;
    // The copy comes first because it reads the report's selection, which the removal takes out of
    // the report.
    copy();
    m_report->removeSelectedItems();
}

void ReportDocument::paste()
{
    if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData())
        paste(*mime);
}

void ReportDocument::paste(const QMimeData& mime)
{
    if (!m_report)
        return;
    Report& report = *m_report;
    if (ReportItemArchive::hasItem(mime)) {
        // pasteItemWithUndo leaves the selection alone, unlike addItemWithUndo, so the old
        // selection is cleared once here and each pasted item is selected by hand in the loop.
        report.deselectAll();
        for (const auto& item : ReportItemArchive::items(mime)) {
            report.pasteItemWithUndo(QStringLiteral("paste item"), item);
            item->setSelected(true);
        }
        return;
    }
    const auto images = readImage(&mime);
    if (!images)
        return;
    const QImage& picture = images->constLast();
    auto item = ReportItemImage::create();
    report.addItemWithUndo(QStringLiteral("add item"), item, {}, true);
    // Size and picture are set on the item itself after the step is registered. The undo step
    // restores only the item list, so a redo brings back this same item with both.
    item->setSize(reportPastedImageSize(picture.size()));
    item->setImage(picture);
}

void ReportDocument::addChart(ReportItemChartType type)
{
    if (m_report)
        m_report->addItemWithUndo(QStringLiteral("add item"), ReportItemChart::create(type), {}, true);
}

void ReportDocument::addShape(ReportItemShapeType shape)
{
    if (m_report)
        m_report->addItemWithUndo(QStringLiteral("add item"), ReportItemLabel::create(shape), {}, true);
}

void ReportDocument::addDefaultLabel()
{
    // A default label is simply a label item whose shape is None.
    addShape(ReportItemShapeType::None);
}

void ReportDocument::addVariableSelector()
{
    if (!m_report)
        return;
    auto selector = ReportItemVariableSelector::create();
    selector->setSize(QSizeF(150, 25));
    m_report->addItemWithUndo(QStringLiteral("add item"), selector, {}, true);
}

void ReportDocument::addImage()
{
    if (m_report)
        m_report->addImageItem({}, true);
}
