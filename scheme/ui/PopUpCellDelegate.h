#pragma once

#include <QStyledItemDelegate>

#include <functional>

class QComboBox;

// A table cell edited with a pop-up, as the editor's tables change a value in place: the item data of the edit
// role is the selected item's position, and choosing an item stores it at once. `fill` adds the items (and
// disables those the row does not allow).
class PopUpCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Fill = std::function<void(QComboBox& popUp, const QModelIndex& index)>;
    PopUpCellDelegate(Fill fill, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    Fill m_fill;
};
