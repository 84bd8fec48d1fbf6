/*
 * Maps playlist items to the rows of a one-column tree and back. setItems stores the top-level
 * items with a hash of their rows, and deeper rows are read live from each group's children. An
 * index carries a raw item pointer, so views must drop old indexes whenever the list is replaced;
 * the model reset makes them do so. In flat mode the stored items are all there is: no row has a
 * parent or children.
 */
#include "playlist/ui/PlaylistOutlineModel.h"

#include "playlist/PlaylistHighlight.h"

PlaylistOutlineModel::PlaylistOutlineModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

void PlaylistOutlineModel::setItems(ItemList items, bool flat)
{
    beginResetModel();
    m_items = std::move(items);
    m_flat = flat;
    // The hash is rebuilt inside the reset, so rows and hash agree before a view asks again. It
    // spares rowOf and parent() a search through the list.
    m_topRows.clear();
    m_topRows.reserve(qsizetype(m_items.size()));
    for (size_t row = 0; row < m_items.size(); ++row)
        m_topRows.insert(m_items[row].get(), int(row));
    endResetModel();
}

PlaylistHighlight* PlaylistOutlineModel::itemAt(const QModelIndex& index)
{
    return index.isValid() ? static_cast<PlaylistHighlight*>(index.internalPointer()) : nullptr;
}

std::shared_ptr<PlaylistHighlight> PlaylistOutlineModel::sharedItemAt(const QModelIndex& index) const
{
    PlaylistHighlight* item = itemAt(index);
    return item ? item->shared_from_this() : nullptr;
}

// Top rows come from the hash, because in a filtered list an item's row differs from its place in
// its group. Anything else needs a parent and a tree, or the answer is -1.
int PlaylistOutlineModel::rowOf(const PlaylistHighlight* item) const
{
    const auto top = m_topRows.constFind(item);
    if (top != m_topRows.constEnd())
        return *top;
    if (m_flat || !item->parent())
        return -1;
    return item->indexInParent();
}

QModelIndex PlaylistOutlineModel::indexOf(const PlaylistHighlight* item) const
{
    if (!item)
        return {};
    const int row = rowOf(item);
    if (row < 0)
        return {};
    // Shown only when every enclosing group is a row too.
    if (!m_topRows.contains(item)) {
        // The recursion climbs group by group until it meets a top row; an item whose chain ends
        // elsewhere has no index, even though it has a row number within its parent.
        const auto parent = item->parent();
        if (!parent || !indexOf(parent.get()).isValid())
            return {};
    }
    return createIndex(row, 0, const_cast<PlaylistHighlight*>(item));
}

void PlaylistOutlineModel::itemChanged(const PlaylistHighlight* item)
{
    const QModelIndex index = indexOf(item);
    if (index.isValid())
        emit dataChanged(index, index);
}

QModelIndex PlaylistOutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column != 0)
        return {};
    if (!parent.isValid()) {
        if (size_t(row) >= m_items.size())
            return {};
        return createIndex(row, 0, m_items[size_t(row)].get());
    }
    const PlaylistHighlight* group = itemAt(parent);
    if (m_flat || !group || size_t(row) >= group->children().size())
        return {};
    return createIndex(row, 0, group->children()[size_t(row)].get());
}

QModelIndex PlaylistOutlineModel::parent(const QModelIndex& child) const
{
    const PlaylistHighlight* item = itemAt(child);
    // A top row has no parent index even when its item sits inside a group in the playlist.
    if (!item || m_flat || m_topRows.contains(item))
        return {};
    const auto group = item->parent();
    if (!group)
        return {};
    const int row = rowOf(group.get());
    return row < 0 ? QModelIndex() : createIndex(row, 0, group.get());
}

int PlaylistOutlineModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_items.size());
    const PlaylistHighlight* item = itemAt(parent);
    if (m_flat || !item || item->type != PlaylistHighlightItemType::Header)
        return 0;
    return int(item->children().size());
}

int PlaylistOutlineModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool PlaylistOutlineModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant PlaylistOutlineModel::data(const QModelIndex& index, int role) const
{
    const PlaylistHighlight* item = itemAt(index);
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item->name();
    case Qt::ToolTipRole:
        return item->comment() ? QVariant(*item->comment()) : QVariant();
    case itemRole:
        return QVariant::fromValue(static_cast<void*>(const_cast<PlaylistHighlight*>(item)));
    default:
        return {};
    }
}

Qt::ItemFlags PlaylistOutlineModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the empty area, which accepts drops at the top level.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (itemAt(index)->type == PlaylistHighlightItemType::Header)
        flags |= Qt::ItemIsDropEnabled;
    return flags;
}

Qt::DropActions PlaylistOutlineModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions PlaylistOutlineModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}
