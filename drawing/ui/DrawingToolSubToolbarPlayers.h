#pragma once

#include "drawing/DrawingObjectLineArrowType.h"
#include "drawing/DrawingObjectLineType.h"
#include "drawing/ui/DrawingToolSubToolbar.h"

// The option bars of the drawings painted into the picture: move-player arrows and call-outs.

class DrawingToolSubToolbarMovePlayer : public DrawingToolSubToolbarView {
    Q_OBJECT
public:
    explicit DrawingToolSubToolbarMovePlayer(QWidget* parent = nullptr);
    void updateFromObject() override;
    void updateFromDefaults() override;

private:
    // The arrow's line type as it shows: hidden while no move point is placed.
    void showLineType(DrawingObjectLineType type);

    SegmentedControl* m_lineType = nullptr;
    SegmentedControl* m_arrows = nullptr;
    QCheckBox* m_threeD = nullptr;
    QCheckBox* m_animate = nullptr;
    QSlider* m_ghostIntensity = nullptr;
    QSlider* m_glowIntensity = nullptr;
};

class DrawingToolSubToolbarCalloutPlayer : public DrawingToolSubToolbarView {
    Q_OBJECT
public:
    explicit DrawingToolSubToolbarCalloutPlayer(QWidget* parent = nullptr);
    void updateFromObject() override;
    void updateFromDefaults() override;

private:
    QSlider* m_glowIntensity = nullptr;
};
