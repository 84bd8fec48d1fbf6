#pragma once

#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectTextAlignment.h"

#include <optional>

class TextLayer;

// Text written on the video: one string in one font, colour and alignment, always fitted to the object's
// rectangle. The size is kept as a fraction of the canvas width, so a text keeps its proportion at any video size;
// every change of the frame, the text or the font fits it anew. Its one layer draws the text.
class DrawingObjectText : public DrawingObject {
public:
    // What a new text says until it is written.
    static QString placeholder();
    // The size a new text is given on its canvas, when it was only clicked.
    static constexpr double creationWidth = 150;
    static constexpr double creationHeight = 40;

    // Still initializing: the overlay gives it its tool, box and defaults, then ends the initialization.
    static std::shared_ptr<DrawingObjectText> make();
    // The dictionary reader's initialiser; `fontSize` is the stored fraction of the canvas width.
    static std::shared_ptr<DrawingObjectText> make(const QString& text, const QString& fontFamilyName,
        DrawingObjectTextAlignment alignment, const QColor& color, const QRectF& rect, double fontSize, double alpha);
    static std::shared_ptr<DrawingObjectText> fromDictionary(
        const QVariantMap& dictionary, const DrawingObjectCommonValues& common);

    const std::shared_ptr<TextLayer>& internalLayer() const { return m_internalLayer; }
    const QString& fontFamilyName() const { return m_fontFamilyName; }
    void setFontFamilyName(const QString& name) { m_fontFamilyName = name; }
    // The stored fraction of the canvas width.
    double storedFontSize() const { return m_fontSize; }
    // Points: the stored fraction × the canvas width (cached); 0 without a tool or a usable fraction.
    double fontSize() const;
    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    DrawingObjectTextAlignment alignment() const { return m_alignment; }
    // Redraws without refitting.
    void setAlignment(DrawingObjectTextAlignment alignment);
    // Fits the size to `rect` (the rect bounds when none) and shows the text; the fitted size in points.
    double fitFontSize(std::optional<QRectF> rect = std::nullopt);
    // Takes the stored tool defaults for texts.
    void applyToolDefaults() override;

    void addInAnimation(bool forExport) override;
    DrawingObjectType type() const override { return DrawingObjectType::text; }
    bool createsWithDefaultSize() const override { return true; }
    std::vector<std::shared_ptr<Layer>> allLayers() override;
    void updateFrame() override;
    void move(double dx, double dy, double dw, double dh, std::optional<QPointF> mousePoint) override;
    void updateLayers(bool propagate) override;
    QVariantMap dictionary() const override;
    bool copyValues(const DrawingObject& other) override;
    void interpolate(const DrawingObject& from, const DrawingObject& to, double fraction) override;

protected:
    std::vector<std::shared_ptr<Layer>> ownLayers() const override;

private:
    DrawingObjectText();

    void showText();

    std::shared_ptr<TextLayer> m_internalLayer;
    QString m_fontFamilyName = QStringLiteral("Verdana");
    double m_fontSize = 0.2;
    mutable std::optional<double> m_calculatedFontSize;
    QString m_text;
    DrawingObjectTextAlignment m_alignment = DrawingObjectTextAlignment::left;
};
