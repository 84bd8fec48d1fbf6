#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// A table or list row drawn in the skin's style: a rounded background 10 points in from either side and, while
// selected, a rounded outline in the palette's highlight colour. A button added to the row sits 5 points
// further right. Used as an item widget of list and table views.
class SkinnedTableRowView : public QWidget {
    Q_OBJECT
public:
    explicit SkinnedTableRowView(QWidget* parent = nullptr);

    // Nothing: the row's own background colour (the palette's Base).
    std::optional<QColor> preferedBackgroundColor() const { return m_preferedBackgroundColor; }
    void setPreferedBackgroundColor(std::optional<QColor> color);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    static constexpr double backgroundInset = 10;
    static constexpr double backgroundRadius = 5;
    static constexpr double selectionLineWidth = 5;
    static constexpr double selectionRadius = 3;
    static constexpr int buttonShift = 5;

protected:
    void paintEvent(QPaintEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    std::optional<QColor> m_preferedBackgroundColor;
    bool m_selected = false;
};
