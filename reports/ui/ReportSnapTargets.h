#pragma once

#include <QRectF>

#include <memory>
#include <vector>

class ReportItem;

// The items a drag snaps to, with their edges sorted once per press: a drag step asks for the few items that have an
// edge near the moving ones instead of testing every item of the page. Made for one selection; `madeFor` tells
// whether it still serves the one given.
class ReportSnapTargets {
public:
    struct Target {
        // The rotated bounding box (what a move snaps to) and the plain frame (what a resize snaps to).
        QRectF turned;
        QRectF frame;
    };

    // The unselected items of `items` in stack order; `spacing` is the gap the spacing snap keeps.
    ReportSnapTargets(const std::vector<std::shared_ptr<ReportItem>>& items,
        const std::vector<std::shared_ptr<ReportItem>>& selected, double spacing);

    bool madeFor(std::size_t itemCount, const std::vector<std::shared_ptr<ReportItem>>& selected) const;
    const std::vector<Target>& targets() const { return m_targets; }

    // Appends to `found` the indexes of the targets with an edge, middle or spacing position (edge ± spacing) along
    // the axis within `reach` of one of the values, of their rotated boxes or of their frames; sorted, each once.
    void near(
        bool vertical, bool turned, std::initializer_list<double> values, double reach, std::vector<int>& found) const;

private:
    struct Position {
        double value;
        int target;
        bool operator<(const Position& other) const { return value < other.value; }
    };
    std::vector<Target> m_targets;
    std::size_t m_itemCount = 0;
    std::vector<const ReportItem*> m_selected;
    // By axis (x, y) and box (turned, frame): every target's five positions, sorted by value.
    std::vector<Position> m_positions[2][2];
};
