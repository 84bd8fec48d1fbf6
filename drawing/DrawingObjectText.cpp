/*
 * Shows a text in a single layer, with its font sized to fill the object's box. The size is stored
 * as a fraction of the canvas width, and fontSize() turns it into canvas points and caches the
 * result, so code that changes m_fontSize must also reset m_calculatedFontSize. Moving, copying,
 * interpolating and applying defaults all pass through updateFrame, which places the layer and
 * then refits the text. showText copies the object's values to the layer and comes before the base
 * class's updateLayers.
 */
#include "drawing/DrawingObjectText.h"

#include "drawing/DrawingObjectDictionary.h"
#include "drawing/DrawingTool.h"
#include "platform/KeyframeAnimation.h"
#include "platform/Localized.h"
#include "platform/TextLayer.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/RectExtensions.h"

#include <cmath>

QString DrawingObjectText::placeholder()
{
    return localized("Text", "An empty text for a drawing tool item");
}

namespace {

Qt::Alignment textAlignment(DrawingObjectTextAlignment alignment)
{
    switch (alignment) {
    case DrawingObjectTextAlignment::left:
        break;
    case DrawingObjectTextAlignment::center:
        return Qt::AlignHCenter;
    case DrawingObjectTextAlignment::right:
        return Qt::AlignRight;
    }
    // Left, and any value outside the enumeration, ends up here.
    return Qt::AlignLeft;
}

bool isUsableSize(double size)
{
    // Negative sizes pass this test; code that needs a positive size compares with 0 itself.
    return std::isfinite(size) && size != 0;
}

// A canvas side that is not positive and finite counts as that of a 1920 × 1080 picture.
double sideOr(double side, double fallback)
{
    return std::isfinite(side) && side > 0 ? side : fallback;
}

} // namespace

DrawingObjectText::DrawingObjectText()
    : m_internalLayer(TextLayer::make())
{
}

std::shared_ptr<DrawingObjectText> DrawingObjectText::make()
{
    return std::shared_ptr<DrawingObjectText>(new DrawingObjectText);
}

std::shared_ptr<DrawingObjectText> DrawingObjectText::make(const QString& text, const QString& fontFamilyName,
    DrawingObjectTextAlignment alignment, const QColor& color, const QRectF& rect, double fontSize, double alpha)
{
    std::shared_ptr<DrawingObjectText> object(new DrawingObjectText);
    object->setRect(rect);
    object->color = color;
    object->alpha = alpha;
    object->m_text = text;
    object->m_fontFamilyName = fontFamilyName;
    object->m_fontSize = fontSize;
    object->m_alignment = alignment;
    object->finishInitialization();
    return object;
}

std::shared_ptr<DrawingObjectText> DrawingObjectText::fromDictionary(
    const QVariantMap& dictionary, const DrawingObjectCommonValues& common)
{
    using Stored = DrawingObjectDictionary;
    const auto font = Stored::readText(dictionary.value(QStringLiteral("font")));
    const auto size = Stored::readNumber(dictionary.value(QStringLiteral("fontSize")));
    const auto text = Stored::readText(dictionary.value(QStringLiteral("text")));
    const auto alignmentText = Stored::readText(dictionary.value(QStringLiteral("alignment")));
    const auto alignment = alignmentText ? drawingObjectTextAlignmentFromRaw(*alignmentText) : std::nullopt;
    // All four entries are required: if one is missing or unreadable, or the alignment is not a
    // known one, no object is made.
    if (!font || !size || !text || !alignment)
        return nullptr;
    auto object = make(*text, *font, *alignment, common.color, common.rect, *size, common.alpha);
    // A size of 0 or below would paint nothing: the text is fitted to its box once it has a canvas.
    if (!(*size > 0))
        object->m_fontSize = 0;
    return object;
}

std::vector<std::shared_ptr<Layer>> DrawingObjectText::ownLayers() const
{
    return { m_internalLayer };
}

std::vector<std::shared_ptr<Layer>> DrawingObjectText::allLayers()
{
    return { m_internalLayer };
}

double DrawingObjectText::fontSize() const
{
    // Until there is a tool the answer is 0 and is not cached, so a later call can still compute
    // it. A stored 0.02 on a canvas 1920 wide gives 38.4.
    if (m_calculatedFontSize && isUsableSize(*m_calculatedFontSize))
        return *m_calculatedFontSize;
    const auto tool = drawingTool();
    if (!isUsableSize(m_fontSize) || !tool)
        return 0;
    m_calculatedFontSize = m_fontSize * tool->canvasWidth();
    return *m_calculatedFontSize;
}

void DrawingObjectText::showText()
{
    m_internalLayer->string = m_text;
    // The 12 is only the font's nominal size; the layer's fontSize on the next line carries the
    // real one.
    m_internalLayer->font = drawingFont(m_fontFamilyName, 12);
    m_internalLayer->fontSize = fontSize();
    m_internalLayer->foregroundColor = color;
    m_internalLayer->alignment = textAlignment(m_alignment);
    m_internalLayer->masksToBounds = true;
}

void DrawingObjectText::setAlignment(DrawingObjectTextAlignment alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    // While the object is being built only the value is kept.
    if (isInitializing)
        return;
    didSetupLayers = true;
    showText();
    // Calls the base class directly: alignment does not alter the fitted size, so no refit is
    // needed.
    DrawingObject::updateLayers(true);
}

double DrawingObjectText::fitFontSize(std::optional<QRectF> rect)
{
    // Fitting steps by 0.1 from the current size, but no text fits at more than its box's height: starting there
    // saves thousands of steps after a box shrank (or for a new text, whose stored size is a fifth of the canvas).
    const double boxHeight = std::abs(rect ? rect->height() : rectBounds().height());
    // A stored 0.2 on a canvas 1920 wide is 384 points, but in a box 60 high the search starts at
    // 60. With no current size it starts at half the height, here 30, and never below 4.
    double start = std::min(fontSize(), boxHeight);
    if (!(start > 0))
        start = std::max(4.0, boxHeight / 2);
    const double fitted = fittingFontSize(m_fontFamilyName, m_text, rect, start);
    // Without a tool there is no width to divide by, so the fitted size is returned but not
    // stored.
    if (const auto tool = drawingTool()) {
        m_fontSize = fitted / tool->canvasWidth();
        // Must precede showText, which would otherwise show the size cached before the fit.
        m_calculatedFontSize.reset();
    }
    showText();
    return fitted;
}

void DrawingObjectText::updateFrame()
{
    // The rect holds fractions of the canvas: an x of 0.25 on a width of 1920 puts the layer at
    // 480.
    if (const auto tool = drawingTool()) {
        const QRectF frame = tool->layer()->frame();
        const double width = sideOr(frame.width(), 1920);
        const double height = sideOr(frame.height(), 1080);
        const QRectF r = rect();
        setLayersFrame(QRectF(r.x() * width, r.y() * height, r.width() * width, r.height() * height));
    }
    fitFontSize();
    // During construction the text is fitted, but the base class is not asked to update layers
    // yet.
    if (!isInitializing) {
        didSetupLayers = true;
        showText();
        DrawingObject::updateLayers(false);
    }
}

void DrawingObjectText::move(double dx, double dy, double dw, double dh, std::optional<QPointF> mousePoint)
{
    DrawingObject::move(dx, dy, dw, dh, mousePoint);
    // A changed box also changes the font size, as the text is fitted anew.
    updateFrame();
}

void DrawingObjectText::updateLayers(bool propagate)
{
    if (layersAreDormant())
        return;
    didSetupLayers = true;
    // A text read without a usable size is fitted as soon as it can be.
    if (!(m_fontSize > 0) && drawingTool())
        fitFontSize();
    showText();
    DrawingObject::updateLayers(propagate);
}

void DrawingObjectText::addInAnimation(bool forExport)
{
    auto fade = KeyframeAnimation::make(
        QStringLiteral("opacity"), { 0.0, m_internalLayer->opacity }, inAnimationTime() * drawingTimeScale);
    // An exported fade stays on the layer after it has run; elsewhere it is removed on completion.
    fade->beginTime = inAnimationBeginTime(forExport);
    fade->removedOnCompletion = !forExport;
    m_internalLayer->addAnimation(fade, QStringLiteral("inAnimation"));
}

void DrawingObjectText::applyToolDefaults()
{
    using Keys = PreferenceIdentifier::DrawingTool::Text;
    const QVariant stored = Preferences::get(QLatin1String(Keys::DrawingToolTextColorV2), QVariant());
    // A missing colour, or one stored as another type, leaves the present colour alone.
    if (stored.metaType().id() == QMetaType::QColor && stored.value<QColor>() != color) {
        color = stored.value<QColor>();
        updateLayers(true);
    }
    const QVariant storedAlpha = Preferences::get(QLatin1String(Keys::DrawingToolTextAlphaV2), QVariant());
    bool isNumber = false;
    const float value = storedAlpha.toFloat(&isNumber);
    // A string such as "0.5" would convert to a number, so the type is checked too; whatever is
    // not a true number counts as 0.
    const double nextAlpha = isNumber && storedAlpha.metaType().id() != QMetaType::QString ? value : 0;
    if (nextAlpha != alpha) {
        alpha = nextAlpha;
        updateLayers(true);
    }
    const QVariant font = Preferences::get(QLatin1String(Keys::DrawingToolTextFontFamilyNameV2), QVariant());
    m_fontFamilyName = font.metaType().id() == QMetaType::QString ? font.toString() : QString();
    // Follows the change of font, because the size that fits depends on the family.
    updateFrame();
    const QVariant alignment = Preferences::get(QLatin1String(Keys::DrawingToolTextAlignmentV2), QVariant());
    if (const auto value = drawingObjectTextAlignmentFromRaw(alignment.toString()))
        setAlignment(*value);
}

QVariantMap DrawingObjectText::dictionary() const
{
    QVariantMap result = DrawingObject::dictionary();
    result.insert(QStringLiteral("font"), m_fontFamilyName);
    // The fraction is written, not points, so the text scales with the canvas it is opened on; 0.2
    // stands in for a size that is not finite.
    result.insert(QStringLiteral("fontSize"), std::isfinite(m_fontSize) ? m_fontSize : 0.2);
    result.insert(QStringLiteral("text"), m_text);
    result.insert(QStringLiteral("alignment"), rawValue(m_alignment));
    return result;
}

bool DrawingObjectText::copyValues(const DrawingObject& other)
{
    const auto* text = dynamic_cast<const DrawingObjectText*>(&other);
    // The kind is tested before the base class copies, so an object of another kind changes
    // nothing here.
    if (!text || !DrawingObject::copyValues(other))
        return false;
    m_text = text->m_text;
    m_fontFamilyName = text->m_fontFamilyName;
    m_fontSize = text->m_fontSize;
    m_calculatedFontSize.reset();
    // With a tool, this refits the text and may replace the size just copied.
    updateFrame();
    setAlignment(text->m_alignment);
    return true;
}

void DrawingObjectText::interpolate(const DrawingObject& from, const DrawingObject& to, double fraction)
{
    const auto* a = dynamic_cast<const DrawingObjectText*>(&from);
    const auto* b = dynamic_cast<const DrawingObjectText*>(&to);
    if (!a || !b)
        return;
    const QRectF ra = a->rect();
    const QRectF rb = b->rect();
    setRect(QRectF(interpolateValue(ra.x(), rb.x(), fraction), interpolateValue(ra.y(), rb.y(), fraction),
        interpolateValue(ra.width(), rb.width(), fraction), interpolateValue(ra.height(), rb.height(), fraction)));
    // Text cannot be blended, so the words of the first state are shown throughout.
    m_text = a->m_text;
    updateFrame();
    // When the second state's bounds have neither width nor height, the frame is set again from
    // the tool's canvas size, without the 1920 × 1080 fallback of updateFrame.
    if (b->rectBounds().isNull()) {
        if (const auto tool = drawingTool()) {
            const QRectF r = rect();
            setLayersFrame(finiteOrZero(QRectF(r.x() * tool->canvasWidth(), r.y() * tool->canvasHeight(),
                r.width() * tool->canvasWidth(), r.height() * tool->canvasHeight())));
        }
    }
}
