#pragma once

#include "playlist/PlaylistPredicate.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

// The rule sheet of a playlist view: rows of a key, an operator and a value over `PlaylistPredicate`, all or any
// of which must hold. It ends with Save, Cancel or Clear; the view reads `response` and `predicate`. Main thread.
class PlaylistFilterSheet : public QDialog {
    Q_OBJECT
public:
    enum Response { save = 1000, cancel = 1001, clear = 1002 };

    explicit PlaylistFilterSheet(QWidget* parent = nullptr);

    void setPredicate(const std::optional<PlaylistPredicate>& predicate);
    // The rows as a predicate; rows without a value are left out, and none left gives none.
    std::optional<PlaylistPredicate> predicate() const;
    int response() const { return m_response; }

    struct Row {
        QWidget* widget = nullptr;
        QComboBox* key = nullptr;
        QComboBox* op = nullptr;
        QLineEdit* value = nullptr;
    };
    const std::vector<Row>& rows() const { return m_rows; }
    QComboBox* matchCombo() const { return m_match; }
    Row& addRow(const PlaylistPredicate::Condition& condition = {});
    void removeRow(QWidget* row);
    // Ends the sheet as its button with that code does.
    void finishWith(Response response);

private:
    void fillOperators(Row& row, PlaylistPredicate::Operator selected);

    QComboBox* m_match = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::vector<Row> m_rows;
    int m_response = cancel;
};
