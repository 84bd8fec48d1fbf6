/*
 * Sets up a wrapping icon list and turns its delete keys into one request to the delegate,
 * removing no item itself.
 */
#include "widgets/VCollectionView.h"

#include <QKeyEvent>

VCollectionView::VCollectionView(QWidget* parent)
    : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSpacing(2);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void VCollectionView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        if (vDelegate) {
            // Rows arrive distinct and ascending, and the set is empty when nothing is selected;
            // the delegate is called even then.
            std::set<int> indexes;
            for (const QModelIndex& index : selectionModel()->selectedIndexes())
                indexes.insert(index.row());
            vDelegate->removeItems(this, indexes);
        }
        return;
    }
    QListWidget::keyPressEvent(event);
}
