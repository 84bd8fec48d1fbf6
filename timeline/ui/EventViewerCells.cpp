/*
 * Serves one counted event viewer as two tables and paints their cells. Both tables number lines
 * alike: a line below the viewer's row count is one of its rows, and the line equal to it holds
 * the totals. The model turns a cell into values by role, and the delegates draw from those roles
 * with the option's palette and font, so a rule about what a cell shows belongs in data().
 * setViewer() swaps the whole count at once; single cells are redrawn through cellChanged() when
 * their selection changes.
 */
#include "timeline/ui/EventViewerCells.h"

#include "platform/Localized.h"
#include "services/ColorExtensions.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace {

QColor eventViewerTextColor(const QColor& background)
{
    // A brightness of exactly 0.5 counts as light and gets black.
    return brightness(background) < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

EventViewerTableModel::EventViewerTableModel(
    Table table, std::function<bool(int column, int line)> isSelected, QObject* parent)
    : QAbstractTableModel(parent)
    , m_table(table)
    , m_isSelected(std::move(isSelected))
{
}

void EventViewerTableModel::setViewer(std::shared_ptr<const EventViewer> viewer)
{
    // The pointer changes between the two reset calls, so a view drops its old indexes before it
    // asks for lines and columns of the new count.
    beginResetModel();
    m_viewer = std::move(viewer);
    endResetModel();
}

int EventViewerTableModel::rowCount(const QModelIndex& parent) const
{
    // Without a viewer even the totals line is missing; 3 rows give 4 lines.
    if (parent.isValid() || !m_viewer)
        return 0;
    return static_cast<int>(m_viewer->rows().size()) + 1;
}

int EventViewerTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    if (m_table == Table::names)
        return 1;
    // The two count columns exist even without a viewer, while 5 events give 7 columns, 0 to 6.
    return (m_viewer ? static_cast<int>(m_viewer->headers().size()) : 0) + 2;
}

QString EventViewerTableModel::columnIdentifier(int column) const
{
    if (m_table == Table::names)
        return QStringLiteral("EventViewerRowName");
    if (column == 0)
        return QStringLiteral("EventViewerHighlightCount");
    if (column == columnCount() - 1)
        return QStringLiteral("EventViewerEventCount");
    return QStringLiteral("EventViewerNumberView");
}

int EventViewerTableModel::headerOfColumn(int column) const
{
    // With 3 events, columns 1, 2 and 3 give headers 0, 1 and 2, while the count columns 0 and 4
    // give -1.
    if (m_table == Table::names || !m_viewer || column < 1 || column > static_cast<int>(m_viewer->headers().size()))
        return -1;
    return column - 1;
}

void EventViewerTableModel::cellChanged(int column, int line)
{
    // index() gives an invalid index for a cell outside the present table, so a cell remembered
    // from a larger count emits nothing.
    const QModelIndex cell = index(line, column);
    if (cell.isValid())
        emit dataChanged(cell, cell);
}

QVariant EventViewerTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (m_table == Table::names)
        return QString();
    if (section == 0)
        return localized("Highlight count", "header in event viewer");
    if (section == columnCount() - 1)
        return localized("Event total count", "header in event viewer");
    const int header = headerOfColumn(section);
    return header >= 0 ? m_viewer->headers()[header].name : QString();
}

QVariant EventViewerTableModel::data(const QModelIndex& index, int role) const
{
    if (!m_viewer || !index.isValid())
        return {};
    const int line = index.row();
    const int column = index.column();
    const int lines = static_cast<int>(m_viewer->rows().size());
    const bool totals = line == lines;
    if (m_table == Table::names) {
        if (totals)
            return {};
        const auto& row = m_viewer->rows()[line];
        switch (role) {
        case Qt::DisplayRole:
            return row.name;
        case colorRole:
            return row.color;
        default:
            return {};
        }
    }

    // Answered before the blank totals cells are sorted out, so a selected one is still painted in
    // the selection colour.
    if (role == selectedRole)
        return m_isSelected && m_isSelected(column, line);
    const int header = headerOfColumn(column);
    // The totals line has cells under the events only; its count cells stay blank.
    if (totals && header < 0)
        return {};
    int value = 0;
    // On the totals line the colour stays invalid, which makes the delegate use the plain
    // background.
    QColor color;
    double opacity = 1.0;
    bool hideZero = false;
    if (totals) {
        value = m_viewer->headers()[header].count;
    } else {
        const auto& row = m_viewer->rows()[line];
        color = row.color;
        if (header < 0) {
            value = column == 0 ? row.highlightCount() : row.eventTotal();
        } else {
            value = row.counts[header];
            opacity = row.opacity(header).second;
            hideZero = true;
        }
    }
    switch (role) {
    case Qt::DisplayRole:
        // A zero under an event is an empty but valid string: the delegate paints the background
        // without a number. The count columns show their 0.
        return value == 0 && hideZero ? QString() : QString::number(value);
    case valueRole:
        return value;
    case colorRole:
        return color;
    case opacityRole:
        return opacity;
    case hideZeroRole:
        return hideZero;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

void EventViewerNumberDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::DisplayRole);
    const bool selected = index.data(EventViewerTableModel::selectedRole).toBool();
    // No value means a blank totals cell, which is left unpainted unless selected.
    if (!value.isValid() && !selected)
        return;
    const QPalette& palette = option.palette;
    const QColor control = palette.color(QPalette::Base);
    QColor fill;
    QColor text;
    const QColor color = index.data(EventViewerTableModel::colorRole).value<QColor>();
    const double opacity = index.data(EventViewerTableModel::opacityRole).toDouble();
    if (selected) {
        fill = palette.color(QPalette::Highlight);
        text = eventViewerTextColor(fill);
    } else if (opacity != 0 && color.isValid()) {
        fill = withAlpha(color, opacity);
        text = eventViewerTextColor(color);
    } else {
        fill = control;
        text = palette.color(QPalette::Text);
    }
    painter->save();
    painter->fillRect(option.rect, fill);
    painter->setPen(text);
    painter->setFont(option.font);
    painter->drawText(option.rect, Qt::AlignCenter, value.toString());
    painter->restore();
}

void EventViewerStringDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant name = index.data(Qt::DisplayRole);
    // The names table has no value on the totals line, so nothing is drawn there.
    if (!name.isValid())
        return;
    const QColor color = index.data(EventViewerTableModel::colorRole).value<QColor>();
    painter->save();
    painter->fillRect(option.rect, color);
    painter->setPen(eventViewerTextColor(color));
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, name.toString());
    painter->restore();
}
