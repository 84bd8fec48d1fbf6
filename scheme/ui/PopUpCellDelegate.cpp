/*
 * Edits a table cell through a combo box filled for its row by a callback. The view asks for the
 * box, has the stored position selected in it, and gets the new position back through the model
 * when an item is chosen.
 */
#include "scheme/ui/PopUpCellDelegate.h"

#include <QComboBox>

PopUpCellDelegate::PopUpCellDelegate(Fill fill, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_fill(std::move(fill))
{
}

QWidget* PopUpCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* popUp = new QComboBox(parent);
    popUp->setObjectName(QStringLiteral("cellPopUp"));
    m_fill(*popUp, index);
    auto* self = const_cast<PopUpCellDelegate*>(this);
    connect(popUp, &QComboBox::activated, self, [self, popUp] {
        // Commit comes before close, because setModelData still has to read the box.
        emit self->commitData(popUp);
        emit self->closeEditor(popUp);
    });
    return popUp;
}

void PopUpCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* popUp = qobject_cast<QComboBox*>(editor)) {
        const QVariant position = index.data(Qt::EditRole);
        popUp->setCurrentIndex(position.isValid() ? position.toInt() : -1);
    }
}

void PopUpCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* popUp = qobject_cast<QComboBox*>(editor))
        model->setData(index, popUp->currentIndex(), Qt::EditRole);
}
