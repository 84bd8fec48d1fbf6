/*
 * Stateless helpers for inspectors built around a QTableView. A caller configures the table, puts
 * it under a titled add button, greys the group out, opens a sheet and reads the selected rows
 * back as plain indices. The widgets and the document come from the caller on each call.
 */
#include "scheme/ui/InspectorTables.h"

#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace InspectorTables {

std::shared_ptr<HighlightButton> singleSelectedButton(const HighlightschemeDocument* document)
{
    // A null document and a document without a scheme both end in nullptr.
    auto scheme = document ? document->highlightscheme() : nullptr;
    if (!scheme)
        return nullptr;
    const auto selected = scheme->selectedHighlightButtons();
    return selected.size() == 1 ? selected.front() : nullptr;
}

void setUpRowTable(QTableView& table, QAbstractItemView::DragDropMode mode)
{
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::ExtendedSelection);
    table.setDragEnabled(true);
    table.setAcceptDrops(true);
    table.setDropIndicatorShown(true);
    table.setDragDropMode(mode);
    // A plain drag asks for a move, where Qt might otherwise settle on a copy.
    table.setDefaultDropAction(Qt::MoveAction);
    table.verticalHeader()->hide();
}

void addTableSection(QVBoxLayout& layout, QLabel& label, QPushButton& add, const QString& tip, QTableView& table)
{
    auto* header = new QHBoxLayout;
    header->addWidget(&label, 1);
    add.setText(QStringLiteral("+"));
    add.setToolTip(tip);
    add.setFixedWidth(32);
    header->addWidget(&add);
    layout.addLayout(header);
    layout.addWidget(&table, 1);
}

void enable(QLabel& label, QPushButton& add, QTableView& table, bool on)
{
    label.setEnabled(on);
    add.setEnabled(on);
    table.setEnabled(on);
}

void openSheet(QDialog& sheet, QObject& receiver, std::function<void()> saved)
{
    sheet.setWindowModality(Qt::WindowModal);
    sheet.setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the callback is moved into the connection to outlive this call.
    QObject::connect(&sheet, &QDialog::finished, &receiver, [saved = std::move(saved)](int response) {
        if (response == 1)
            saved();
    });
    sheet.open();
}

std::vector<std::size_t> selectedRows(const QTableView& table)
{
    std::vector<std::size_t> rows;
    for (const QModelIndex& index : table.selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(index.row()));
    // The selection model promises no row order: picking row 4, then row 1 may give 4, 1, which
    // becomes 1, 4.
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace InspectorTables
