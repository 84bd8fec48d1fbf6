#pragma once

#include "playlist/PlaylistTitleSlidePreset.h"

#include <QAbstractItemModel>

#include <functional>

// The outline of the title-slide window: presets as parents, their layouts as children. Only preset names are
// editable; an edit goes to `renameHandler`, which decides what stays. Main thread only.
class TitleSlidesMenuModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using RenameHandler
        = std::function<void(const std::shared_ptr<PlaylistTitleSlidePreset>& preset, const QString& text)>;

    explicit TitleSlidesMenuModel(QObject* parent = nullptr);

    void setPresets(PlaylistTitleSlidePreset::List presets);
    const PlaylistTitleSlidePreset::List& presets() const { return m_presets; }
    void setRenameHandler(RenameHandler handler) { m_rename = std::move(handler); }

    // The preset of a preset row, none for a layout row.
    std::shared_ptr<PlaylistTitleSlidePreset> presetAt(const QModelIndex& index) const;
    // The layout of a layout row, none for a preset row.
    std::shared_ptr<PlaylistTitleSlideLayout> layoutAt(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    PlaylistTitleSlidePreset::List m_presets;
    RenameHandler m_rename;
};
