#pragma once

#include "drawing/DrawingObjectDrawType.h"
#include "drawing/DrawingObjectLineArrowType.h"
#include "drawing/DrawingObjectLineType.h"
#include "drawing/DrawingObjectPointerType.h"
#include "drawing/DrawingObjectTextAlignment.h"
#include "drawing/DrawingObjectZoomShape.h"

#include <QColor>
#include <QString>

#include <optional>

// The options of the drawing tools as the option bars and the drawing view read and write them: each property
// reads or writes the settings registry on every access (nothing is kept here) and turns the stored value into
// its type, with a fallback for values out of range. Main thread only.
// Lines and move-player arrows share the line options under their own keys.
class DrawingToolSubToolbarPreferencesArrow {
public:
    DrawingObjectLineType lineType() const;
    void setLineType(DrawingObjectLineType value);
    DrawingObjectLineArrowType arrowType() const;
    void setArrowType(DrawingObjectLineArrowType value);
    bool threeD() const;
    void setThreeD(bool value);
    bool animate() const;
    void setAnimate(bool value);

protected:
    DrawingToolSubToolbarPreferencesArrow(
        const char* lineTypeKey, const char* arrowTypeKey, const char* threeDKey, const char* animateKey);

private:
    const char* m_lineTypeKey;
    const char* m_arrowTypeKey;
    const char* m_threeDKey;
    const char* m_animateKey;
};

class DrawingToolSubToolbarPreferencesLine : public DrawingToolSubToolbarPreferencesArrow {
public:
    DrawingToolSubToolbarPreferencesLine();
};

// Ovals and rectangles share the properties under their own keys.
class DrawingToolSubToolbarPreferencesShape {
public:
    DrawingObjectDrawType drawType() const;
    void setDrawType(DrawingObjectDrawType value);
    bool threeD() const;
    void setThreeD(bool value);
    bool animate() const;
    void setAnimate(bool value);

protected:
    DrawingToolSubToolbarPreferencesShape(const char* drawTypeKey, const char* threeDKey, const char* animateKey);

private:
    const char* m_drawTypeKey;
    const char* m_threeDKey;
    const char* m_animateKey;
};

class DrawingToolSubToolbarPreferencesOval : public DrawingToolSubToolbarPreferencesShape {
public:
    DrawingToolSubToolbarPreferencesOval();
};

class DrawingToolSubToolbarPreferencesRect : public DrawingToolSubToolbarPreferencesShape {
public:
    DrawingToolSubToolbarPreferencesRect();
};

class DrawingToolSubToolbarPreferencesArea {
public:
    DrawingObjectDrawType drawType() const;
    void setDrawType(DrawingObjectDrawType value);
    bool animate() const;
    void setAnimate(bool value);
};

class DrawingToolSubToolbarPreferencesSpotlight {
public:
    bool beam() const;
    void setBeam(bool value);
    bool pillar() const;
    void setPillar(bool value);
    bool fill() const;
    void setFill(bool value);
    bool flag() const;
    void setFlag(bool value);
    bool animate() const;
    void setAnimate(bool value);
    QString fontFamilyName() const;
    void setFontFamilyName(const QString& value);
};

class DrawingToolSubToolbarPreferencesSpotlightConnector {
public:
    DrawingObjectLineType lineType() const;
    void setLineType(DrawingObjectLineType value);
    bool animate() const;
    void setAnimate(bool value);
};

class DrawingToolSubToolbarPreferencesMovePlayer : public DrawingToolSubToolbarPreferencesArrow {
public:
    DrawingToolSubToolbarPreferencesMovePlayer();
    float intensity() const;
    void setIntensity(float value);
    float glowIntensity() const;
    void setGlowIntensity(float value);
};

class DrawingToolSubToolbarPreferencesCalloutPlayer {
public:
    float glowIntensity() const;
    void setGlowIntensity(float value);
};

class DrawingToolSubToolbarPreferencesPointer {
public:
    DrawingObjectPointerType pointerType() const;
    void setPointerType(DrawingObjectPointerType value);
    bool threeD() const;
    void setThreeD(bool value);
    bool animate() const;
    void setAnimate(bool value);
};

class DrawingToolSubToolbarPreferencesText {
public:
    DrawingObjectTextAlignment alignment() const;
    void setAlignment(DrawingObjectTextAlignment value);
    QString fontFamilyName() const;
    void setFontFamilyName(const QString& value);
};

class DrawingToolSubToolbarPreferencesZoom {
public:
    DrawingObjectZoomShape zoomShape() const;
    void setZoomShape(DrawingObjectZoomShape value);
    float zoomLevel() const;
    void setZoomLevel(float value);
    float darken() const;
    void setDarken(float value);
    float blur() const;
    void setBlur(float value);
};

class DrawingToolSubToolbarPreferencesQuadrant {
public:
    // Fills of the four quadrants; a colour with alpha 0 (or none) means no fill, and none is stored as clear.
    std::optional<QColor> color1() const;
    void setColor1(const std::optional<QColor>& value);
    std::optional<QColor> color2() const;
    void setColor2(const std::optional<QColor>& value);
    std::optional<QColor> color3() const;
    void setColor3(const std::optional<QColor>& value);
    std::optional<QColor> color4() const;
    void setColor4(const std::optional<QColor>& value);
    bool animate() const;
    void setAnimate(bool value);
    // Degrees.
    float angle() const;
    void setAngle(float value);
};

// Freehand lines have no options of their own.
class DrawingToolSubToolbarPreferencesFreehand { };

// One shared holder per tool, made on first use.
class DrawingToolSubToolbarPreferences {
public:
    DrawingToolSubToolbarPreferences() = delete;

    static DrawingToolSubToolbarPreferencesLine& line();
    static DrawingToolSubToolbarPreferencesOval& oval();
    static DrawingToolSubToolbarPreferencesRect& rect();
    static DrawingToolSubToolbarPreferencesArea& area();
    static DrawingToolSubToolbarPreferencesSpotlight& spotlight();
    static DrawingToolSubToolbarPreferencesSpotlightConnector& spotlightConnector();
    static DrawingToolSubToolbarPreferencesMovePlayer& movePlayer();
    static DrawingToolSubToolbarPreferencesCalloutPlayer& calloutPlayer();
    static DrawingToolSubToolbarPreferencesPointer& pointer();
    static DrawingToolSubToolbarPreferencesText& text();
    static DrawingToolSubToolbarPreferencesZoom& zoom();
    static DrawingToolSubToolbarPreferencesQuadrant& quadrant();
};
