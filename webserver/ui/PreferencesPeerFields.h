#pragma once

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStringList>
#include <QTableWidget>

#include <algorithm>
#include <vector>

class QSpinBox;
class QWidget;

// The controls that the remote pane and the web-hook page of the preferences share.

// A table of allowed or denied peers: whole rows selected, several at once, not editable; the first column
// stretches.
QTableWidget* makePeerTable(QWidget* pane, const char* name, const QStringList& columns);
// A port field bound to `setting`: 1-65535; a stored port outside the range is shown and kept as `registered`.
QSpinBox* makePortField(QWidget* pane, const char* name, const char* setting, int registered);

// Delete or Backspace: the keys that remove the selected entries.
inline bool isPeerDeleteKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete;
}

// The entries of the copy shown whose rows are selected, from the last row to the first: taken before any is
// removed, since the selection indexes that copy.
template <typename Item> std::vector<Item> selectedPeers(const QTableWidget& table, const std::vector<Item>& shown)
{
    std::vector<int> rows;
    for (const QModelIndex& index : table.selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.rbegin(), rows.rend());
    std::vector<Item> chosen;
    for (const int row : rows) {
        if (row >= 0 && row < int(shown.size()))
            chosen.push_back(shown[std::size_t(row)]);
    }
    return chosen;
}
