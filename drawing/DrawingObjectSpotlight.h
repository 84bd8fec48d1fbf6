#pragma once

#include "drawing/DrawingObjectShape.h"

#include <QFont>
#include <QSizeF>
#include <QStringList>

#include <array>

#include <optional>

class BasicAnimation;
class CenteredTextLayer;
class GradientLayer;
class TextLayer;

// A marker under a player: a ring laid on the ground (tilted by the 3D value, always), optionally filled, with two
// glints orbiting it, a pillar of light standing on it, a beam falling onto it from the top of the picture, a short
// text in its middle, and a flag (a pole with up to three lines) beside it. Everything is drawn by its own layers;
// the shape's path stays empty. The ring's square is the rect's width, centred in its height.
class DrawingObjectSpotlight : public DrawingObjectShape {
public:
    // Still initializing: the overlay gives it its tool, box and defaults, then ends the initialization.
    static std::shared_ptr<DrawingObjectSpotlight> make();
    // Every stored value at once (the dictionary reader's initialiser); ends the initialization itself.
    struct Values {
        QColor color;
        QRectF rect;
        double alpha = 0.8;
        double startAngle = -70;
        double endAngle = 250;
        bool beam = true;
        bool pillar = true;
        bool fill = true;
        bool flag = false;
        std::optional<QStringList> flagInfo;
        double textSize = 1;
        bool animate = false;
        QString fontFamilyName = QStringLiteral("Verdana");
        double threeDPerspective = 1.3;
        QString text;
    };
    static std::shared_ptr<DrawingObjectSpotlight> make(const Values& values);
    static std::shared_ptr<DrawingObjectSpotlight> fromDictionary(
        const QVariantMap& dictionary, const DrawingObjectCommonValues& common);

    // --- settings; each setter redraws (and rebuilds the layers where the tree changes) only on a change
    bool beam() const { return m_beam; }
    void setBeam(bool on);
    bool pillar() const { return m_pillar; }
    void setPillar(bool on);
    bool fill() const { return m_fill; }
    void setFill(bool on);
    bool flag() const { return m_flag; }
    void setFlag(bool on);
    const std::optional<QStringList>& flagInfo() const { return m_flagInfo; }
    void setFlagInfo(const std::optional<QStringList>& info);
    void setAnimate(bool on);
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    double startAngle() const { return m_startAngle; }
    double endAngle() const { return m_endAngle; }
    void setAngles(double start, double end);
    double textSize() const { return m_textSize; }
    void setTextSize(double size);
    const QString& fontFamilyName() const { return m_fontFamilyName; }
    void setFontFamilyName(const QString& name);
    // The point (canvas points) a provisional connector runs to while one is drawn; the caller redraws.
    std::optional<QPointF> tmpPoint;
    // The flag's lines that show: of the first three, the ones not empty, with their index.
    std::vector<std::pair<int, QString>> shownFlagLines() const;

    const std::shared_ptr<ShapeLayer>& subLayer() const;
    const std::shared_ptr<Layer>& extraLayer() const;
    const std::shared_ptr<Layer>& extraLayerBeam() const;
    const std::shared_ptr<Layer>& transformLayer() const;
    const std::shared_ptr<GradientLayer>& mainGradientLayer() const;
    const std::shared_ptr<GradientLayer>& fillGradientLayer() const;
    const std::shared_ptr<ShapeLayer>& arcLayer1() const;
    const std::shared_ptr<ShapeLayer>& arcLayer2() const;
    const std::shared_ptr<GradientLayer>& animationLayer1() const;
    const std::shared_ptr<GradientLayer>& animationLayer2() const;
    const std::shared_ptr<GradientLayer>& beamGradientLayer() const;
    const std::shared_ptr<Layer>& flagLayer() const;
    const std::shared_ptr<ShapeLayer>& flagPostAnimateLayer() const;
    const std::shared_ptr<ShapeLayer>& flagPostLayer() const;
    const std::shared_ptr<TextLayer>& flagTextLayer(int index) const;
    const std::shared_ptr<ShapeLayer>& tmpLayer() const;
    const std::shared_ptr<ShapeLayer>& subLayerFill() const;
    const std::shared_ptr<ShapeLayer>& beamLayer() const;
    const std::shared_ptr<GradientLayer>& pillarLayer() const;
    const std::shared_ptr<ShapeLayer>& pillarMaskLayer() const;
    const std::shared_ptr<CenteredTextLayer>& textLayer() const;
    // The object's colour, the colour at 0.4 × alpha, clear.
    std::vector<QColor> beamGradientColors() const;
    // White on dark colours, black on light ones.
    QColor contrastColor() const;
    // The middle text's size in points: √(0.8 W × 0.8 H ÷ its characters).
    double middleTextSize() const;

    void addInAnimation(bool forExport) override;
    DrawingObjectType type() const override { return DrawingObjectType::spotlight; }
    std::vector<std::shared_ptr<Layer>> allLayers() override;
    void applyToolDefaults() override;
    void setupLayers() override;
    void resetLayers() override;
    QRectF drawingBounds() const override;
    void move(double dx, double dy, double dw, double dh, std::optional<QPointF> mousePoint) override;
    bool isThreeD() const override { return true; }
    void setThreeDPerspective(double value) override;
    void updateLayers(bool propagate) override;
    void removeFromTool() override;
    QVariantMap dictionary() const override;
    bool copyValues(const DrawingObject& other) override;
    void interpolate(const DrawingObject& from, const DrawingObject& to, double fraction) override;
    QColor fillColor() const override { return color; }
    QColor strokeColor() const override { return {}; }

protected:
    std::vector<std::shared_ptr<Layer>> ownLayers() const override;
    void placeLayers(std::vector<std::shared_ptr<Layer>>& layers) const override;

private:
    DrawingObjectSpotlight();

    // The glints', the flag post's and the pillar's loops, made for the first animated setup.
    void makeAnimations();
    void refitFrame();
    void drawRing(double w, double h, double lw);
    void drawBeam(double w, double h);
    void drawPillar(double w, double h, double lw);
    void drawFlag(double w, double h, double lw);

    bool m_beam = true;
    bool m_pillar = true;
    bool m_fill = true;
    bool m_flag = false;
    std::optional<QStringList> m_flagInfo;
    double m_startAngle = -70;
    double m_endAngle = 250;
    double m_textSize = 1;
    QString m_fontFamilyName = QStringLiteral("Verdana");
    QString m_text;

    std::shared_ptr<BasicAnimation> m_rotationAnimation;
    std::shared_ptr<BasicAnimation> m_rotationAnimation2;
    std::shared_ptr<BasicAnimation> m_flagPostAnimation1;
    std::shared_ptr<BasicAnimation> m_flagPostAnimation2;
    std::shared_ptr<BasicAnimation> m_pillarAnimation;

    mutable std::shared_ptr<ShapeLayer> m_subLayer;
    mutable std::shared_ptr<Layer> m_extraLayer;
    mutable std::shared_ptr<Layer> m_extraLayerBeam;
    mutable std::shared_ptr<Layer> m_transformLayer;
    mutable std::shared_ptr<GradientLayer> m_mainGradientLayer;
    mutable std::shared_ptr<GradientLayer> m_fillGradientLayer;
    mutable std::shared_ptr<ShapeLayer> m_arcLayer1;
    mutable std::shared_ptr<ShapeLayer> m_arcLayer2;
    mutable std::shared_ptr<GradientLayer> m_animationLayer1;
    mutable std::shared_ptr<GradientLayer> m_animationLayer2;
    mutable std::shared_ptr<GradientLayer> m_beamGradientLayer;
    mutable std::shared_ptr<Layer> m_flagLayer;
    mutable std::shared_ptr<ShapeLayer> m_flagPostAnimateLayer;
    mutable std::shared_ptr<ShapeLayer> m_flagPostLayer;
    mutable std::shared_ptr<TextLayer> m_flagTextLayers[3];
    // Each flag line's fitted font, for the text, font family and box it was fitted to.
    struct FittedLine {
        QString family;
        QString text;
        QSizeF box;
        QFont font;
        double fontSize = 0;
    };
    std::array<std::optional<FittedLine>, 3> m_fittedFlagLines;
    mutable std::shared_ptr<ShapeLayer> m_tmpLayer;
    mutable std::shared_ptr<ShapeLayer> m_subLayerFill;
    mutable std::shared_ptr<ShapeLayer> m_beamLayer;
    mutable std::shared_ptr<GradientLayer> m_pillarLayer;
    mutable std::shared_ptr<ShapeLayer> m_pillarMaskLayer;
    mutable std::shared_ptr<CenteredTextLayer> m_textLayer;
};
