#pragma once

#include <QWidget>

#include <vector>

class QToolButton;

// A row of toggle segments. Selecting one: pressing a segment makes it the only selected one (pressing it again
// keeps it). Selecting any: each segment toggles on its own. `segmentClicked` follows presses only, never
// changes made in code.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    enum class Tracking { selectOne, selectAny };

    SegmentedControl(const QStringList& labels, Tracking tracking, QWidget* parent = nullptr);

    int segmentCount() const { return static_cast<int>(m_segments.size()); }
    // The first selected segment, −1 when none is.
    int selectedSegment() const;
    // In select-one mode the others are deselected; an index out of range deselects all.
    void setSelectedSegment(int segment);
    bool isSelected(int segment) const;
    void setSelected(int segment, bool selected);
    QToolButton* segment(int index) const;

signals:
    void segmentClicked(int segment);

private:
    Tracking m_tracking;
    std::vector<QToolButton*> m_segments;
};
