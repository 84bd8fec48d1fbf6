#pragma once

#include <QStyledItemDelegate>

struct GlobalSearchHighlight;
class QTreeWidgetItem;

// Draws a found highlight's row of the global search outline in its parts: the times in the timeline's time face
// (14 points, or the system font at 12 when that face is missing), a dash, the row name in bold, the event names in
// brackets in thin type, then the comment in the outline's own font. Other rows are drawn as usual.
class GlobalSearchHighlightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Gives the row its parts (its plain text stays the whole line, for copying and for tests).
    static void setParts(QTreeWidgetItem& item, const GlobalSearchHighlight& highlight);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
