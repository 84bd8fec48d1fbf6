#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;

// A text laid out once and drawn again while its text, font, colour, point and anchor stay the same. Lines are
// never wrapped; each line sits left, centred or right in the text's box.
class ReportTextLayoutCache {
public:
    struct Text {
        QString text;
        QFont font;
        // Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight.
        Qt::Alignment alignment = Qt::AlignHCenter;
        QColor color;
        // The box's point `anchor` (0 to 1 in x and y) lies on `point`.
        QPointF point;
        QPointF anchor;
    };

    // Draws the text clipped to `clip`, reusing `previous` when it holds the same text; the new cache, or null
    // when it may not be kept.
    static std::shared_ptr<ReportTextLayoutCache> draw(QPainter& painter, const Text& text, const QRectF& clip,
        const std::shared_ptr<ReportTextLayoutCache>& previous, bool keep);

    // Where the text's box lies.
    const QRectF& box() const { return m_box; }
    explicit ReportTextLayoutCache(Text text);

private:
    bool holds(const Text& text) const;
    void paint(QPainter& painter, const QRectF& clip) const;

    Text m_text;
    QTextLayout m_layout;
    QRectF m_box;
};
