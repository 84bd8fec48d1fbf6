#pragma once

#include "timeline/EventViewer.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

// The two tables of an event viewer over one counted model, each with one line more than the model for the totals.
// The names table has one column; the data table the highlight count, one column per event and the event total.
class EventViewerTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { colorRole = Qt::UserRole + 1, opacityRole, selectedRole, valueRole, hideZeroRole };
    enum class Table { names, data };

    // `isSelected` tells whether the cell at (column, line) is part of the viewer's selection.
    EventViewerTableModel(Table table, std::function<bool(int column, int line)> isSelected, QObject* parent = nullptr);

    void setViewer(std::shared_ptr<const EventViewer> viewer);
    const std::shared_ptr<const EventViewer>& viewer() const { return m_viewer; }
    // The column identifier: "EventViewerRowName", "EventViewerHighlightCount", "EventViewerNumberView" for every
    // event column, "EventViewerEventCount".
    QString columnIdentifier(int column) const;
    // The model's header of an event column, or -1.
    int headerOfColumn(int column) const;
    void cellChanged(int column, int line);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Table m_table;
    std::function<bool(int, int)> m_isSelected;
    std::shared_ptr<const EventViewer> m_viewer;
};

// A count cell: the line's colour at its shade, the selection colour when selected, the control background at shade
// 0; the number in white on dark and black on light colours, nothing for a hidden zero.
class EventViewerNumberDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A name cell: the line's colour with its name in white or black.
class EventViewerStringDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
