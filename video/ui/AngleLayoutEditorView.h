#pragma once

#include "services/AngleLayoutPreset.h"

#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QMenu;

// The canvas of the angle layout editor: the current layout's positions as tiles of 160 x 90 per full angle, each
// with its angle number and, when it gives the sound, a speaker. A dropped tile snaps against the others; the
// union of the tiles is kept centred and, after every drawing pass, the layout's placement is derived from the
// tiles. Delete removes the tile last clicked; the context menu changes sound, stacking, scale and angle. A dropped
// layout file goes to the owner through `importRequested`. The canvas never stores: its owner does. Main thread.
class AngleLayoutEditorView : public QWidget {
    Q_OBJECT
public:
    explicit AngleLayoutEditorView(QWidget* parent = nullptr);

    // Extensions accepted by a file drag, compared without case.
    const QStringList expectedExt { QStringLiteral("Qorlanglelayout") };

    // The layouts of the owner's list, in its order; the owner changes them and then calls forgetPlacement.
    std::vector<AngleLayoutPreset>& layouts() { return m_layouts; }
    // -1 for none.
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    AngleLayoutPreset* currentLayout();

    // The hot key text and colour swatch that show the current layout.
    void setInfoViews(QLabel* hotkey, QLabel* colorImage);
    // Shows the current layout in the info views and forgets the last placement.
    void updateLayoutInfo();
    void forgetPlacement() { m_lastTotalRect.reset(); }

    // Where a new tile goes: right of the rightmost tile at the lowest top edge, or centred in the view without tiles.
    QPointF nextPositionOrigin() const;

    // Stacking of the current layout's position `index`; out of range does nothing.
    void layoutMoveTop(int index);
    void layoutMoveUp(int index);
    void layoutMoveDown(int index);
    void layoutMoveBottom(int index);

    // The context menu for the tile under `point`, or null (the caller owns it).
    QMenu* menuForPoint(const QPointF& point);
    // The position the last click selected, if a tile is still selected.
    std::optional<int> selectedPosition() const { return m_selected; }

signals:
    // A layout file dropped onto the canvas.
    void importRequested(const QString& path);
    // A tile of the current layout was changed, added or deleted.
    void layoutEdited();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::optional<int> positionAt(const QPointF& point) const;
    void snapDropped(int index);
    void placeCentred();
    void restack(int index, const std::function<void(int)>& change);
    void renumberAround(int index, bool toTop);
    void swapWithNeighbour(int index, int step);

    std::vector<AngleLayoutPreset> m_layouts;
    int m_current = -1;
    QLabel* m_hotkey = nullptr;
    QLabel* m_colorImage = nullptr;
    std::optional<QRectF> m_lastTotalRect;
    bool m_isDragging = false;
    QPointF m_dragOffset;
    std::optional<int> m_selected;
    std::optional<int> m_dragged;
};
