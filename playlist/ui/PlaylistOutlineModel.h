#pragma once

#include <QAbstractItemModel>
#include <QHash>

#include <functional>
#include <memory>
#include <vector>

class PlaylistHighlight;
class QMimeData;

// The playlist outline's rows: the shown top-level items (the playlist's tree, or a flat filtered list, in which
// groups hold no rows) and, in the tree, each group's children. Rows point at the items; the items stay owned by
// their playlist, which keeps them alive for the rows' lifetime because every reload replaces the list.
// Drags and drops are the controller's (`PlaylistViewController`); the model only hands them on. Main thread only.
class PlaylistOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using ItemList = std::vector<std::shared_ptr<PlaylistHighlight>>;
    static constexpr int itemRole = Qt::UserRole + 1;

    explicit PlaylistOutlineModel(QObject* parent = nullptr);

    // A full reset: the rows of `items`, flat (no children) while `flat`.
    void setItems(ItemList items, bool flat);
    const ItemList& items() const { return m_items; }
    bool isFlat() const { return m_flat; }

    static PlaylistHighlight* itemAt(const QModelIndex& index);
    std::shared_ptr<PlaylistHighlight> sharedItemAt(const QModelIndex& index) const;
    // The row of an item in view; invalid when it is not shown (inside a group of another list, or filtered out).
    QModelIndex indexOf(const PlaylistHighlight* item) const;
    // Tells the views that the item's row changed.
    void itemChanged(const PlaylistHighlight* item);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

private:
    int rowOf(const PlaylistHighlight* item) const;

    ItemList m_items;
    QHash<const PlaylistHighlight*, int> m_topRows;
    bool m_flat = false;
};
