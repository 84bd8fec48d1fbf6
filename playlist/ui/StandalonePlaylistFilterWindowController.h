#pragma once

#include "playlist/PlaylistPredicate.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

// The filter sheet of a playlist view: rows of name, comment, start, end and event conditions, all or any of which
// must hold. It opens with the filter in force (or one empty row) and ends with Save, Cancel or Clear; the view
// reads `response` and, after Save, `predicate`. Main thread only.
class StandalonePlaylistFilterWindowController : public QDialog {
    Q_OBJECT
public:
    // 0 while no button has ended the sheet, which the view takes as Cancel.
    enum Response { save = 1000, cancel = 1001, clear = 1002 };

    explicit StandalonePlaylistFilterWindowController(
        const std::optional<PlaylistPredicate>& current, QWidget* parent = nullptr);

    struct Row {
        QWidget* row = nullptr;
        QComboBox* key = nullptr;
        QComboBox* op = nullptr;
        QLineEdit* value = nullptr;
    };
    const std::vector<Row>& rows() const { return m_rows; }
    QComboBox* matchCombo() const { return m_match; }
    Row& addRow(const PlaylistPredicate::Condition& condition = {});
    void removeRow(QWidget* row);
    // What the rows say; rows without a value are left out, and no condition at all is no filter.
    std::optional<PlaylistPredicate> predicate() const;
    int response() const { return m_response; }
    // Ends the sheet as its button with that code does.
    void finishWith(Response response);

private:
    void fillOperators(Row& row);

    QComboBox* m_match = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::vector<Row> m_rows;
    int m_response = 0;
};
