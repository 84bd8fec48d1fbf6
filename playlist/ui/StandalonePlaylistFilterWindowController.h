#pragma once

#include "playlist/PlaylistPredicate.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

// The filter sheet of a stand-alone playlist: rows of name, comment, start, end and event conditions, all or any of
// which must hold. It opens with the filter in force (or one empty row); Save hands back the predicate, none when
// no row has a value, and closes the sheet. Main thread only.
class StandalonePlaylistFilterWindowController : public QDialog {
    Q_OBJECT
public:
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

private:
    void fillOperators(Row& row);

    QComboBox* m_match = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::vector<Row> m_rows;
};
