#pragma once

#include "reports/ReportItemLabel.h"

#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QSize;
class QWidget;
class ReportItem;
class ReportItemChart;
class ReportItemImage;
class ReportItemVariableSelector;

// Draws report items on the designer and on the read-only canvases (y down). An item is drawn for the designer
// when its report belongs to a report document: with its frame, hidden items faded, and a placeholder for
// selectors. Charts hand back their live view for the canvas's host, and selectors theirs outside the designer.
// Every function leaves the painter as it found it.
class ReportItemDraw {
public:
    // Font sizes from a file are drawn within these points.
    static constexpr double minimumFontSize = 1;
    static constexpr double maximumFontSize = 500;

    static bool isDesignerDrawing(const ReportItem& item);

    // The shape and the text of a label (or of an image item, over its picture); the result drawn.
    static ReportItemResult drawLabel(QPainter& painter, ReportItemLabel& label);
    // The picture at its opacity (0.1 when hidden), then the label drawing on top; the image's result.
    static ReportItemResult drawImage(QPainter& painter, ReportItemImage& image);
    // The item's chart view on `host`, or null for a hidden chart. The designer draws the chart's frame and the
    // view paints itself; a read-only canvas draws the view's picture (rendered again only when the series change)
    // and the view, painting nothing, takes the clicks.
    static QWidget* drawChart(QPainter& painter, ReportItemChart& chart, QWidget* host);
    // The selector's combo box on `host`, or null in the designer, which gets a placeholder.
    static QWidget* drawVariableSelector(
        QPainter& painter, const std::shared_ptr<ReportItemVariableSelector>& selector, QWidget* host);
    // By the item's kind; the live view to show, or null.
    static QWidget* drawItem(QPainter& painter, const std::shared_ptr<ReportItem>& item, QWidget* host);
    // Every item drawn once on a white page of `size`, the views they need hosted by a hidden widget of its own
    // and dropped with it (a check of what a report file draws, without a canvas).
    static void drawOffscreen(const std::vector<std::shared_ptr<ReportItem>>& items, const QSize& size);

    // "[name] = value" as the designer's placeholder shows it.
    static QString placeholderText(const ReportItemVariableSelector& selector);
};
