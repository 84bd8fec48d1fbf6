/*
 * Declares one option bar per shape, each a view that can be filled from the selected drawing or
 * from the stored defaults. The controls are created in the constructors and kept as plain
 * pointers for the slots and the updateFrom methods. Ovals and rectangles derive from a common bar
 * that receives their type and preferences.
 */
#pragma once

#include "drawing/ui/DrawingToolSubToolbar.h"

#include "drawing/DrawingObjectLineArrowType.h"
#include "drawing/DrawingObjectLineType.h"

#include <QColor>

#include <array>
#include <optional>

// Named by pointer or reference here, so the full definitions are needed in the .cpp alone.
class ColorWell;
class DrawingToolSubToolbarPreferencesShape;

// The option bars of lines, areas, ovals, rectangles, pointers and quadrants.

class DrawingToolSubToolbarLine : public DrawingToolSubToolbarView {
    Q_OBJECT
public:
    explicit DrawingToolSubToolbarLine(QWidget* parent = nullptr);
    void updateFromObject() override;
    void updateFromDefaults() override;

private:
    // Lights Solid for a solid line and Dashed for any other type.
    void showLineType(DrawingObjectLineType type);

    SegmentedControl* m_lineType = nullptr;
    SegmentedControl* m_arrows = nullptr;
    QCheckBox* m_threeD = nullptr;
    QCheckBox* m_animate = nullptr;
};

class DrawingToolSubToolbarArea : public DrawingToolSubToolbarView {
    Q_OBJECT
public:
    explicit DrawingToolSubToolbarArea(QWidget* parent = nullptr);
    void updateFromObject() override;
    void updateFromDefaults() override;

private:
    SegmentedControl* m_drawType = nullptr;
    QCheckBox* m_animate = nullptr;
};

// Ovals and rectangles: the same controls under each kind's keys.
class DrawingToolSubToolbarOvalRect : public DrawingToolSubToolbarView {
    Q_OBJECT
public:
    void updateFromObject() override;
    void updateFromDefaults() override;

protected:
    // Protected, so a bar of this kind is made through a subclass that supplies a matching type
    // and preferences.
    DrawingToolSubToolbarOvalRect(
        DrawingObjectType kind, DrawingToolSubToolbarPreferencesShape& defaults, QWidget* parent);

private:
    // A reference to preferences owned elsewhere; they have to outlive the bar, because its slots
    // write to them.
    DrawingToolSubToolbarPreferencesShape& m_defaults;
    SegmentedControl* m_drawType = nullptr;
    QCheckBox* m_threeD = nullptr;
    QCheckBox* m_animate = nullptr;
};

class DrawingToolSubToolbarOval : public DrawingToolSubToolbarOvalRect {
    Q_OBJECT
public:
    explicit DrawingToolSubToolbarOval(QWidget* parent = nullptr);
};

class DrawingToolSubToolbarRect : public DrawingToolSubToolbarOvalRect {
    Q_OBJECT
public:
    explicit DrawingToolSubToolbarRect(QWidget* parent = nullptr);
};

class DrawingToolSubToolbarPointer : public DrawingToolSubToolbarView {
    Q_OBJECT
public:
    explicit DrawingToolSubToolbarPointer(QWidget* parent = nullptr);
    void updateFromObject() override;
    void updateFromDefaults() override;

private:
    SegmentedControl* m_pointerType = nullptr;
    QCheckBox* m_threeD = nullptr;
    QCheckBox* m_animate = nullptr;
};

class DrawingToolSubToolbarQuadrant : public DrawingToolSubToolbarView {
    Q_OBJECT
public:
    explicit DrawingToolSubToolbarQuadrant(QWidget* parent = nullptr);
    void updateFromObject() override;
    void updateFromDefaults() override;

    // k runs from 1 to 4. The index is checked by at, so 0, which wraps to a huge index, and 5
    // throw std::out_of_range instead of reading past the array.
    ColorWell* colorWell(int k) const { return m_colors.at(static_cast<std::size_t>(k - 1)); }
    QCheckBox* colorUse(int k) const { return m_uses.at(static_cast<std::size_t>(k - 1)); }

private:
    // Quarter k (1 to 4) from the well when its box is on, none otherwise; stored either way.
    void colorChanged(int k);
    // Fills the well and its box without emitting the well's colorChanged; an empty colour
    // switches the quarter off.
    void showQuarter(int k, const std::optional<QColor>& color);

    QSlider* m_angle = nullptr;
    QCheckBox* m_animate = nullptr;
    // Index k − 1 belongs to quarter k in both arrays, so a well and its box share an index.
    std::array<ColorWell*, 4> m_colors {};
    std::array<QCheckBox*, 4> m_uses {};
};
