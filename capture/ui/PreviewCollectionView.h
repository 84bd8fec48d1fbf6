#pragma once

#include <QPoint>
#include <QPointer>
#include <QScrollArea>

#include <optional>
#include <vector>

class QMimeData;

// A place in the collection: a section and an item in it.
struct PreviewIndexPath {
    int section = 0;
    int item = 0;
    bool operator==(const PreviewIndexPath&) const = default;
};

// What the collection asks of its owner: the tiles of each section, and whether and how tiles are selected,
// dragged and dropped.
class PreviewCollectionViewDelegate {
public:
    virtual ~PreviewCollectionViewDelegate() = default;
    virtual int numberOfSections() const = 0;
    virtual int numberOfItems(int section) const = 0;
    // The tile for the place, which the collection owns: `reusable` (the section's tile that had the place, or
    // none) made ready for it, or a new one, and then `reusable` goes.
    virtual QWidget* makeItem(const PreviewIndexPath& indexPath, QWidget* reusable) = 0;
    virtual void didSelectItem(const PreviewIndexPath& indexPath) = 0;
    virtual bool canDragItem(const PreviewIndexPath& indexPath) = 0;
    virtual bool writeItem(const PreviewIndexPath& indexPath, QMimeData& data) = 0;
    virtual bool validateDrop(const PreviewIndexPath& proposed) = 0;
    virtual bool acceptDrop(const QMimeData& data, const PreviewIndexPath& indexPath) = 0;
};

// The tiles of the capture previews as a flow in two groups: the group of a source outside the preset, then the
// preset's sources. A click selects a tile; a drag moves a tile to the place between two others. Main thread only.
class PreviewCollectionView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int spacing = 10;

    explicit PreviewCollectionView(QWidget* parent = nullptr);

    void setDelegate(PreviewCollectionViewDelegate* delegate) { m_delegate = delegate; }

    // The existing tile at the place, or none.
    QWidget* item(const PreviewIndexPath& indexPath) const;
    int itemCount(int section) const;
    void reloadData();
    // The section's tiles asked for again; the tiles it had are offered to the delegate for reuse, place by place.
    void reloadSection(int section);
    // Moves the tile without making it anew.
    void moveItem(const PreviewIndexPath& from, const PreviewIndexPath& to);

    std::optional<PreviewIndexPath> selection() const { return m_selection; }
    void selectItem(const std::optional<PreviewIndexPath>& indexPath);
    // The place a drop at `point` (of the viewport) would take: before the tile under it or after the last.
    std::optional<PreviewIndexPath> dropIndexPath(const QPoint& point) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::optional<PreviewIndexPath> indexPathOf(const QWidget* tile) const;
    void layoutItems();
    void discard(QWidget* tile);
    void startDrag(const PreviewIndexPath& indexPath);

    PreviewCollectionViewDelegate* m_delegate = nullptr;
    QWidget* m_content = nullptr;
    std::vector<std::vector<QWidget*>> m_sections;
    std::optional<PreviewIndexPath> m_selection;
    QPointer<QWidget> m_pressedTile;
    QPoint m_pressPosition;
};
