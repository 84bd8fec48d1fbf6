/*
 * Presents presets and their layouts as a two-level, one-column tree for a view. Everything rests
 * on the number in each index: it tells preset rows from layout rows, and for a layout row it also
 * names the parent, so no node objects are kept. The lookups presetAt() and layoutAt() decode it,
 * and counting, data, editing and flags go through them. Edits leave through the rename handler.
 */
#include "playlist/ui/TitleSlidesMenuModel.h"

#include "platform/Localized.h"

#include <QApplication>
#include <QStyle>

namespace {

// A layout row carries its preset's row + 1; a preset row carries 0.
constexpr quintptr presetRowMark = 0;

} // namespace

TitleSlidesMenuModel::TitleSlidesMenuModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

void TitleSlidesMenuModel::setPresets(PlaylistTitleSlidePreset::List presets)
{
    // Indexes hold row numbers, not pointers, so after a swap an old one could name a different
    // preset. The reset makes views drop theirs, along with selection and expansion.
    beginResetModel();
    m_presets = std::move(presets);
    endResetModel();
}

std::shared_ptr<PlaylistTitleSlidePreset> TitleSlidesMenuModel::presetAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() != presetRowMark || index.row() >= int(m_presets.size()))
        return nullptr;
    return m_presets[index.row()];
}

std::shared_ptr<PlaylistTitleSlideLayout> TitleSlidesMenuModel::layoutAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == presetRowMark)
        return nullptr;
    // Undoes the + 1 of index(): the third layout of the second preset has row 2 and number 2, so
    // this gives preset 1 and the lookup ends at layouts[2].
    const std::size_t preset = index.internalId() - 1;
    if (preset >= m_presets.size() || index.row() >= int(m_presets[preset]->layouts.size()))
        return nullptr;
    return m_presets[preset]->layouts[index.row()];
}

QModelIndex TitleSlidesMenuModel::index(int row, int column, const QModelIndex& parent) const
{
    // rowCount() is 0 for a layout row, so nothing can be created below one and the tree stops at
    // two levels.
    if (row < 0 || column != 0 || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, presetRowMark);
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex TitleSlidesMenuModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == presetRowMark)
        return {};
    return createIndex(int(child.internalId() - 1), 0, presetRowMark);
}

int TitleSlidesMenuModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_presets.size());
    if (const auto preset = presetAt(parent))
        return int(preset->layouts.size());
    return 0;
}

int TitleSlidesMenuModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TitleSlidesMenuModel::data(const QModelIndex& index, int role) const
{
    if (const auto preset = presetAt(index)) {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return preset->name.isNull() ? localized("Unknown", "title slide preset without name") : preset->name;
        if (role == Qt::DecorationRole)
            return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
        return {};
    }
    if (const auto layout = layoutAt(index)) {
        if (role == Qt::DisplayRole)
            return layout->name();
        if (role == Qt::DecorationRole)
            return QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    }
    return {};
}

bool TitleSlidesMenuModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const auto preset = presetAt(index);
    if (!preset || role != Qt::EditRole)
        return false;
    // The handler may turn the text down, yet the edit still counts as handled and returns true.
    if (m_rename)
        m_rename(preset, value.toString());
    // The row shows whatever name the preset kept.
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TitleSlidesMenuModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (presetAt(index))
        flags |= Qt::ItemIsEditable;
    else
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}
