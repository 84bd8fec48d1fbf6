/*
 * Declares four option bars of the same shape: each derives from DrawingToolSubToolbarView, is
 * built with an optional parent and overrides updateFromObject and updateFromDefaults, so a caller
 * holding the base type can refresh whichever bar it has. The controls are kept as members so that
 * both refresh methods can reach them after construction.
 */
#pragma once

#include "drawing/DrawingObjectLineType.h"
#include "drawing/ui/DrawingToolSubToolbar.h"

// The option bars of spotlights, their connectors, texts and zoom lenses.

class DrawingToolSubToolbarSpotlight : public DrawingToolSubToolbarView {
    Q_OBJECT
public:
    explicit DrawingToolSubToolbarSpotlight(QWidget* parent = nullptr);
    void updateFromObject() override;
    void updateFromDefaults() override;

private:
    // Starts null like the other control pointers here, so nothing may use a control before it has
    // been assigned.
    QCheckBox* m_beam = nullptr;
    QCheckBox* m_pillar = nullptr;
    QCheckBox* m_fill = nullptr;
    QCheckBox* m_flag = nullptr;
    QCheckBox* m_animate = nullptr;
    FontFamilyPopUp* m_font = nullptr;
    QSlider* m_textSize = nullptr;
    QSlider* m_leftSide = nullptr;
    QSlider* m_rightSide = nullptr;
};

class DrawingToolSubToolbarSpotlightConnector : public DrawingToolSubToolbarView {
    Q_OBJECT
public:
    explicit DrawingToolSubToolbarSpotlightConnector(QWidget* parent = nullptr);
    void updateFromObject() override;
    void updateFromDefaults() override;

private:
    // Takes the enum value, not a segment index, so callers need not know the order of the
    // segments.
    void showLineType(DrawingObjectLineType type);

    SegmentedControl* m_lineType = nullptr;
    QCheckBox* m_animate = nullptr;
};

class DrawingToolSubToolbarText : public DrawingToolSubToolbarView {
    Q_OBJECT
public:
    explicit DrawingToolSubToolbarText(QWidget* parent = nullptr);
    void updateFromObject() override;
    void updateFromDefaults() override;

private:
    FontFamilyPopUp* m_font = nullptr;
    SegmentedControl* m_alignment = nullptr;
};

class DrawingToolSubToolbarZoom : public DrawingToolSubToolbarView {
    Q_OBJECT
public:
    explicit DrawingToolSubToolbarZoom(QWidget* parent = nullptr);
    void updateFromObject() override;
    void updateFromDefaults() override;

private:
    // A segmented control suits a choice among a few fixed values; the sliders below it cover
    // ranges.
    SegmentedControl* m_zoomShape = nullptr;
    QSlider* m_zoomLevel = nullptr;
    QSlider* m_darken = nullptr;
    QSlider* m_blur = nullptr;
};
