#pragma once

#include <QAbstractItemView>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class HighlightButton;
class HighlightschemeDocument;
class QDialog;
class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;

// What the editor's inspectors with tables share: the one button they show, and their tables of rows that are
// selected whole, several at once, and dragged.
namespace InspectorTables {

// The single selected button of the document's board; none without a board and for none or several selected.
std::shared_ptr<HighlightButton> singleSelectedButton(const HighlightschemeDocument* document);
// Rows selected whole, several at once, moved by drag (`mode`), no row numbers.
void setUpRowTable(QTableView& table, QAbstractItemView::DragDropMode mode);
// A title with its add button ("+", `tip`), and the table below them.
void addTableSection(QVBoxLayout& layout, QLabel& label, QPushButton& add, const QString& tip, QTableView& table);
void enable(QLabel& label, QPushButton& add, QTableView& table, bool on);
// Opens the sheet for one use, window-modal on its parent; `saved` runs when it ends with 1, while `receiver` lives.
void openSheet(QDialog& sheet, QObject& receiver, std::function<void()> saved);
// The selected rows, ascending.
std::vector<std::size_t> selectedRows(const QTableView& table);

} // namespace InspectorTables
