/*
 * Implements a wrapping row layout on top of QLayout. arrange holds the row-breaking algorithm:
 * heightForWidth runs it without moving anything to learn the height for a width, and setGeometry
 * runs it again to place the items, so the promised and the used height come from the same code.
 * minimumSize and sizeHint do not run it; they work from the widest item and from a single
 * unbroken row. The layout owns the items in m_items until takeAt hands one out.
 */
#include "widgets/FlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <vector>

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // value() gives null for an index out of range, which is how callers walking a QLayout find
    // its end.
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The widest single item: everything else can go to rows of its own.
    QSize size;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Everything on one row.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    // Gaps lie between shown items only: three items take two gaps, and no item takes none instead
    // of minus one.
    width += std::max(0, shown - 1) * m_horizontalSpacing;
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // At least 1, so that margins wider than the rectangle leave no zero or negative row width.
    const int rowWidth = std::max(1, area.width());
    struct Placed {
        QLayoutItem* item;
        QSize size;
    };
    std::vector<Placed> row;
    int x = 0;
    int y = area.y();
    int rowHeight = 0;
    // A row is placed only once it is complete, because centring needs the height of its tallest
    // item: in a row 30 high, an item 20 high starts 5 down.
    const auto finishRow = [&] {
        if (row.empty())
            return;
        if (apply) {
            int left = area.x();
            for (const Placed& placed : row) {
                const int top = y + (rowHeight - placed.size.height()) / 2;
                placed.item->setGeometry(QRect(QPoint(left, top), placed.size));
                left += placed.size.width() + m_horizontalSpacing;
            }
        }
        y += rowHeight + m_verticalSpacing;
        row.clear();
        x = 0;
        rowHeight = 0;
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const int minimumWidth = item->minimumSize().width();
        // The hint is capped at the row's width, but the item's minimum wins, so an item may still
        // overrun a very narrow row.
        int width = std::max(minimumWidth, std::min(item->sizeHint().width(), rowWidth));
        // With a row of 100, a spacing of 8 and x at 60, an item 30 wide still fits (98), while
        // one 40 wide starts a new row (108).
        if (!row.empty() && x + m_horizontalSpacing + width > rowWidth)
            finishRow();
        if (!row.empty())
            x += m_horizontalSpacing;
        width = std::max(minimumWidth, std::min(width, rowWidth - x));
        const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
        row.push_back({ item, QSize(width, std::max(height, item->minimumSize().height())) });
        rowHeight = std::max(rowHeight, row.back().size.height());
        x += width;
    }
    finishRow();
    // finishRow adds the spacing after the last row too, so one is taken off: two rows of 20 with
    // a spacing of 4 move y by 48 but use 44.
    const int used = y - area.y() - (y > area.y() ? m_verticalSpacing : 0);
    const QMargins margins = contentsMargins();
    return std::max(0, used) + margins.top() + margins.bottom();
}
