#pragma once

#include "reports/ReportItem.h"
#include "reports/ReportItemShapeType.h"
#include "services/TextContextAlignment.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QString>

#include <optional>
#include <vector>

class ReportTextLayoutCache;

// What a label or an image item shows: its text (none: no text is drawn), the text colour (none: the label's
// own), the colour of the shape or of the tint (none: no shape, no tint), the picture with its opacity (none: 1),
// and the highlights behind the shown value.
struct ReportItemResult {
    std::optional<QString> value;
    std::optional<QColor> textColor;
    std::optional<QColor> backgroundColor;
    std::optional<QImage> image;
    std::optional<double> imageOpacity;
    std::optional<std::vector<std::shared_ptr<HighlightProtocol>>> highlights;
};

// A line of text, alone or on a shape, that can be rotated about its centre; the base of the image item. Reading
// never fails for a label key: a missing or mistyped value keeps its default (see the keys in the .cpp).
class ReportItemLabel : public ReportItem {
public:
    static constexpr double heightWithoutShape = 25;

    // A new label with the default look and graph: 150 × 25 without a shape, 150 × 150 with one.
    static std::shared_ptr<ReportItemLabel> create(ReportItemShapeType shape);
    // A label from its stored dictionary; nothing when the base keys are unusable or name another kind.
    static std::shared_ptr<ReportItemLabel> fromDictionary(const QJsonObject& dictionary);

    ReportItemLabel(Construction construction, ReportItemType type);

    QJsonObject dictionary() const override;

    const QString& stringValue() const { return m_stringValue; }
    void setStringValue(QString text) { m_stringValue = std::move(text); }
    bool stringValueResult() const { return m_stringValueResult; }
    void setStringValueResult(bool on) { m_stringValueResult = on; }
    QColor textColor() const { return m_textColor; }
    void setTextColor(QColor color) { m_textColor = color; }
    bool textColorResult() const { return m_textColorResult; }
    void setTextColorResult(bool on) { m_textColorResult = on; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(QColor color) { m_backgroundColor = color; }
    bool backgroundColorResult() const { return m_backgroundColorResult; }
    void setBackgroundColorResult(bool on) { m_backgroundColorResult = on; }
    ReportItemShapeType shape() const { return m_shape; }
    void setShape(ReportItemShapeType shape) { m_shape = shape; }
    ReportItemDrawStyle drawStyle() const { return m_drawStyle; }
    void setDrawStyle(ReportItemDrawStyle style) { m_drawStyle = style; }
    TextContextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextContextAlignment alignment) { m_alignment = alignment; }
    qint32 fontSize() const { return m_fontSize; }
    void setFontSize(qint32 size) { m_fontSize = size; }
    bool bold() const { return m_bold; }
    void setBold(bool on) { m_bold = on; }
    bool italic() const { return m_italic; }
    void setItalic(bool on) { m_italic = on; }
    bool underline() const { return m_underline; }
    void setUnderline(bool on) { m_underline = on; }
    bool strikethrough() const { return m_strikethrough; }
    void setStrikethrough(bool on) { m_strikethrough = on; }
    // Radians about the frame's centre.
    double rotation() const override { return m_rotation; }
    void setRotation(double radians) { m_rotation = radians; }
    // The rotation as of the last committed rotation edit: a rotation drag commits from it as one undo step.
    double lastRotation() const { return m_lastRotation; }
    void setLastRotation(double radians) { m_lastRotation = radians; }

    // The text with every "[name]" of a report variable that has a replacement replaced; nothing for an empty text.
    std::optional<QString> displayText() const;

    // --- what the label shows (ReportItemLabelResult.cpp)
    // From the label's own settings. A pure white or pure black text colour is automatic: it becomes the one
    // readable on the shape's colour, or without a shape on the skin, and is stored so.
    virtual ReportItemResult defaultResult();
    // The default result with, per kind of end point, the result of the lowest score (the first of equals)
    // applied where the label takes results; becomes lastResult (none without end-point data).
    virtual ReportItemResult computeResult();
    const std::optional<ReportItemResult>& lastResult() const { return m_lastResult; }
    // The highlights of lastResult, computed first when there is none.
    std::optional<std::vector<std::shared_ptr<HighlightProtocol>>> currentResult() override;

    // --- kept between drawings on a read-only canvas (the designer rebuilds them every time); each is made again
    // when what it was made from changed
    struct CachedPath {
        ReportItemShapeType shape;
        QRectF frame;
        QPainterPath path;
    };
    const std::optional<CachedPath>& cachePath() const { return m_cachePath; }
    void setCachePath(std::optional<CachedPath> path) { m_cachePath = std::move(path); }
    const std::optional<QFont>& cacheTextFont() const { return m_cacheTextFont; }
    void setCacheTextFont(std::optional<QFont> font) { m_cacheTextFont = std::move(font); }
    const std::shared_ptr<ReportTextLayoutCache>& cacheText() const { return m_cacheText; }
    void setCacheText(std::shared_ptr<ReportTextLayoutCache> cache) { m_cacheText = std::move(cache); }

protected:
    // Reads the label keys into a label whose base keys are read.
    void readLabelKeys(const QJsonObject& dictionary);
    void writeLabelKeys(QJsonObject& dictionary) const;

    // The defaults of a new label and a read one.
    static QColor defaultTextColor();
    static QColor defaultBackgroundColor();
    void setLastResult(std::optional<ReportItemResult> result) { m_lastResult = std::move(result); }

private:
    QString m_stringValue;
    bool m_stringValueResult = true;
    QColor m_textColor;
    bool m_textColorResult = false;
    QColor m_backgroundColor;
    bool m_backgroundColorResult = true;
    ReportItemShapeType m_shape = ReportItemShapeType::None;
    ReportItemDrawStyle m_drawStyle = ReportItemDrawStyle::FillStroke;
    TextContextAlignment m_alignment = TextContextAlignment::center;
    qint32 m_fontSize = 12;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikethrough = false;
    double m_rotation = 0;
    double m_lastRotation = 0;
    std::optional<ReportItemResult> m_lastResult;
    std::optional<CachedPath> m_cachePath;
    std::optional<QFont> m_cacheTextFont;
    std::shared_ptr<ReportTextLayoutCache> m_cacheText;
};
