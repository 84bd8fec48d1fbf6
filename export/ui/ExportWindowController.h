#pragma once

#include "export/ExportRow.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <memory>
#include <vector>

class QPushButton;
class QTableView;

// The rows of the export-queue window: one line a job, oldest first.
class ExportRowTableModel : public QAbstractTableModel {
public:
    static const QStringList& columnIdentifiers();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    std::vector<std::shared_ptr<ExportRow>> rows;
    void reloadAll();
    void reloadCell(int row, int column);
    // Cell reloads so far, for checks that a change reloads only its own cell.
    int cellReloads = 0;
};

// The one export-queue window of the application: every export and transfer row, with pause, resume and remove
// controls. It only shows the rows; they run themselves.
class ExportWindowController : public QWidget {
public:
    // Makes the window the rows' display; the window itself is made by the first row (or the first show).
    static void install();
    // None until the first showAndAddRow has run.
    static ExportWindowController* shared();

    // Each hops onto the main thread and returns at once, also when called there.
    static void showAndAddRow(std::shared_ptr<ExportRow> row);
    static void reloadRow(const ExportRow* row, const QString& column);
    static void reloadTable();

    const std::vector<std::shared_ptr<ExportRow>>& rows() const { return m_model.rows; }
    QTableView* tableView() const { return m_table; }
    const ExportRowTableModel& model() const { return m_model; }

    // What a click on a cell does: pause, resume or retry (a failed row) in "button", cancel in "deleteButton".
    void click(int row, int column);
    // Cancels the selected rows, from the highest index down (each cancelled row leaves the list).
    void deleteSelectedRows();
    void removeFinished();
    // Takes a row off the list; false when it was not listed.
    bool removeRow(const ExportRow* row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ExportWindowController();
    int indexOf(const ExportRow* row) const;
    // Scrolls the first row that has not ended into sight.
    void showLiveRow();

    ExportRowTableModel m_model;
    QTableView* m_table = nullptr;
    QPushButton* m_removeFinished = nullptr;
};
