#pragma once

#include <QColor>
#include <QHeaderView>

#include <optional>

// A table's column header that writes each title upwards, so that many narrow columns keep long titles. Its height
// is `cellHeight` plus a margin; a set `color` fills each section inside a hairline of the text colour, without one
// the sections are transparent. Main thread.
class VerticalTableHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit VerticalTableHeaderView(QWidget* parent = nullptr);

    double cellHeight() const { return m_cellHeight; }
    void setCellHeight(double height);
    const std::optional<QColor>& color() const { return m_color; }
    void setColor(std::optional<QColor> color);

    // The height a title of that text needs in the header's font.
    double titleLength(const QString& title) const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    double m_cellHeight = 100.0;
    std::optional<QColor> m_color;
};
