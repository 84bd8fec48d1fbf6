#pragma once

#include <QWidget>

#include <functional>

class LabelBadge;
class QCheckBox;
class QFrame;
class QLabel;

// One row of the angle column of the angle editor: a check box that shows or hides the angle, its position
// ("3."), its title, the number of its videos on a badge and a colour box. The badge and box take their colours
// when the cell is filled; the row's background follows the skin at every paint.
class AngleEditorTableItemName : public QWidget {
    Q_OBJECT
public:
    explicit AngleEditorTableItemName(QWidget* parent = nullptr);

    // Called with the check box's new state; nothing happens while unset.
    std::function<void(bool visible)> visibilityChanged;

    int index = 1;
    QString name;
    int count = 0;

    // Shows index, name and count and colours the badge and the box.
    void fill(bool angleVisible);

    QCheckBox* angleVisible() const { return m_angleVisible; }
    QLabel* label() const { return m_label; }
    LabelBadge* counter() const { return m_counter; }
    QFrame* colorBox() const { return m_colorBox; }
    QLabel* indexLabel() const { return m_indexLabel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCheckBox* m_angleVisible;
    QLabel* m_indexLabel;
    QLabel* m_label;
    LabelBadge* m_counter;
    QFrame* m_colorBox;
};
