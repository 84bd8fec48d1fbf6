#include "scheme/ui/HighlightButtonDraw.h"

#include "scheme/HighlightButton.h"
#include "scheme/HighlightschemeHost.h"
#include "services/ColorExtensions.h"
#include "video/MainVideo.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QtMath>

#include <optional>

namespace {

constexpr double cornerRadius = 5;
// Buttons this high or lower have no room for the hot key line.
constexpr double hotKeyMinimumHeight = 20;
constexpr double hotKeyLineShift = 15;
constexpr double hotKeyHalfLineShift = 7.5;
constexpr int hotKeyPixelSize = 11;

int alignmentRow(TextContextAlignment alignment)
{
    return static_cast<int>(alignment) / 3;
}

int alignmentColumn(TextContextAlignment alignment)
{
    return static_cast<int>(alignment) % 3;
}

// A caption at the left or right keeps this far from the border, clear of its line and rounded corners.
constexpr double captionSideInset = 4;

// The point of `box` the text is anchored to, row by row and column by column.
QPointF alignmentPoint(TextContextAlignment alignment, const QRectF& box)
{
    const double xs[] = { box.left() + captionSideInset, box.center().x(), box.right() - captionSideInset };
    const double ys[] = { box.top(), box.center().y(), box.bottom() };
    return { xs[alignmentColumn(alignment)], ys[alignmentRow(alignment)] };
}

// Which part of the text sits on the alignment point: 0, 0.5 or 1 of its width and height.
QPointF anchorPoint(TextContextAlignment alignment)
{
    return { alignmentColumn(alignment) * 0.5, alignmentRow(alignment) * 0.5 };
}

// The layers of a soft shadow of blur 10: each a little larger and all translucent.
constexpr int glowSteps = 4;
constexpr double glowStep = 2.5;
constexpr int glowAlpha = 40;

// A white glow around the box, as a soft shadow of blur 10 gives it: translucent layers, each a little larger.
void paintGlow(QPainter& painter, const QRectF& box, double radius)
{
    painter.save();
    // Soft layers need no antialiasing; antialiased translucent fills cost several times more.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, glowAlpha));
    for (int step = glowSteps; step >= 1; --step) {
        const double grow = step * glowStep;
        painter.drawRoundedRect(box.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
    painter.restore();
}

QFont nameFont(const HighlightButton& button)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(button.nameSize());
    font.setBold(button.bold());
    font.setItalic(button.italic());
    font.setUnderline(button.underline());
    font.setStrikeOut(button.strikethrough());
    return font;
}

QString attributesKey(const HighlightButton& button)
{
    return QStringLiteral("%1/%2%3%4%5")
        .arg(button.nameSize())
        .arg(int(button.bold()))
        .arg(int(button.italic()))
        .arg(int(button.underline()))
        .arg(int(button.strikethrough()));
}

// The cached layout of `text` in `font`, laid out anew when either changed.
const QStaticText& captionLayout(std::optional<QString>& cachedText,
    std::optional<HighlightButton::CaptionLayout>& cache, const QString& text, const QFont& font)
{
    if (!cachedText || *cachedText != text || !cache || cache->font != font) {
        QStaticText layout(text);
        layout.setTextFormat(Qt::PlainText);
        layout.setPerformanceHint(QStaticText::AggressiveCaching);
        layout.prepare(QTransform(), font);
        cache = HighlightButton::CaptionLayout { layout, font };
        cachedText = text;
    }
    return cache->layout;
}

// Where a line of text laid out as `layout` starts when its `anchor` sits on `point`.
QPointF captionTopLeft(const QStaticText& layout, const QPointF& point, const QPointF& anchor)
{
    const QSizeF size = layout.size();
    return { point.x() - anchor.x() * size.width(), point.y() - anchor.y() * size.height() };
}

// The ink of a line of text drawn from `topLeft`, as opposed to its line box with the font's spacing.
QRectF captionInk(const QString& text, const QFont& font, const QPointF& topLeft)
{
    const QFontMetricsF metrics(font);
    return metrics.tightBoundingRect(text).translated(topLeft + QPointF(0, metrics.ascent()));
}

// The name and the hot key line, each placed by its own offset from the alignment point, stand in each other's
// way, or run into the button's border, in a low button (two lines of the default fonts take some 28 points with
// their spacing, a button 24): then their ink goes in a block of the two lines 2 points apart, at the top, in the
// middle or at the bottom of the box as the alignment's row says, a clear point inside the border.
void fitCaptions(QPointF& nameTopLeft, const QStaticText& nameLayout, const QString& name, const QFont& nameFont,
    QPointF& keyTopLeft, const QStaticText& keyLayout, const QString& key, const QFont& keyFont, const QRectF& box,
    int row)
{
    // The border's point and a clear one.
    constexpr double margin = 2;
    const QRectF inner = box.adjusted(0, margin, 0, -margin);
    const double nameBottom = nameTopLeft.y() + nameLayout.size().height();
    const double keyBottom = keyTopLeft.y() + keyLayout.size().height();
    if (nameTopLeft.y() >= inner.top() && keyBottom <= inner.bottom() && nameBottom <= keyTopLeft.y())
        return;
    const QRectF nameInk = captionInk(name, nameFont, nameTopLeft);
    const QRectF keyInk = captionInk(key, keyFont, keyTopLeft);
    if (nameInk.top() >= inner.top() && keyInk.bottom() <= inner.bottom() && nameInk.bottom() < keyInk.top())
        return;
    constexpr double gap = 2;
    const double height = nameInk.height() + gap + keyInk.height();
    double top = row == 0 ? inner.top() : row == 2 ? inner.bottom() - height : box.center().y() - height / 2;
    if (height > inner.height())
        top = box.center().y() - height / 2;
    nameTopLeft.ry() += top - nameInk.top();
    keyTopLeft.ry() += top + nameInk.height() + gap - keyInk.top();
}

// One line of text from `topLeft`, cut off at the box's edges.
void paintCaption(QPainter& painter, const QStaticText& layout, const QFont& font, const QColor& color,
    const QRectF& box, const QPointF& topLeft)
{
    const bool overflows = !box.contains(QRectF(topLeft, layout.size()));
    if (overflows) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    painter.setFont(font);
    painter.setPen(color);
    painter.drawStaticText(topLeft, layout);
    if (overflows)
        painter.restore();
}

} // namespace

void HighlightButtonDraw::draw(QPainter& painter, HighlightButton& button, bool highlighted, double alpha)
{
    const HighlightschemeHost* document = button.document();
    const bool inEditor = !document;
    const double opacity = inEditor && !button.isVisible() ? 0.1 : alpha;

    painter.save();
    const QRectF rect = button.rect();
    QRectF box = rect;
    if (button.rotation() != 0) {
        painter.translate(rect.center());
        painter.rotate(qRadiansToDegrees(button.rotation()));
        box = QRectF(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height());
    }
    painter.setOpacity(opacity);

    QColor baseColor = button.effectiveColor();
    // Transparent buttons must still be found in the editor.
    if (inEditor && baseColor.alphaF() < 0.2)
        baseColor = withAlpha(baseColor, 0.2);

    const bool hasImage = button.backgroundImage().has_value() && !button.backgroundImage()->isNull();
    const double radius = hasImage ? 0 : cornerRadius;
    QPainterPath outline;
    outline.addRoundedRect(box, radius, radius);

    const bool running = button.active() || button.animationTimerStart().has_value();
    const QColor fillColor = running ? QColor(Qt::darkGray) : baseColor;
    painter.setPen(Qt::NoPen);
    if (running || button.callout())
        paintGlow(painter, box, radius);
    painter.fillPath(outline, fillColor);

    std::optional<double> mainVideoTime;
    if (document && document->mainVideo())
        mainVideoTime = document->mainVideo()->currentTime();
    if (const std::optional<double> progress = button.afterClickProgress(mainVideoTime)) {
        const double percent = std::clamp(*progress, 0.0, 100.0);
        QColor barColor = blended(QColor(Qt::red), QColor(Qt::green), percent / 100);
        barColor.setAlphaF(hasImage ? 0.5 : 1);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(box.left(), box.top(), box.width() / 100 * percent, box.height()), radius, radius);
        painter.fillPath(bar, barColor);
    }

    if (button.displayStroke() || button.callout()) {
        const QColor strokeColor
            = button.callout() ? QGuiApplication::palette().color(QPalette::Highlight) : button.strokeColor();
        painter.strokePath(outline, QPen(strokeColor, 1));
    }

    if (highlighted) {
        paintGlow(painter, box, radius);
        outline.setFillRule(Qt::OddEvenFill);
        painter.fillPath(outline, fillColor);
    }

    if (hasImage)
        painter.drawImage(box, *button.backgroundImage());

    const std::optional<HotKey>& hotKey = button.hotKey();
    const bool showsHotKey = hotKey && hotKey->stringValue() && !hotKey->stringValue()->isEmpty()
        && button.displayHotkey() && button.size().height() > hotKeyMinimumHeight;
    const TextContextAlignment alignment = button.alignment();
    const int row = alignmentRow(alignment);
    const QPointF anchor = anchorPoint(alignment);

    const QString name = button.name();
    const bool showsName = !name.isEmpty() && button.displayName();
    QFont font;
    const QStaticText* nameLayout = nullptr;
    QPointF nameTopLeft;
    if (showsName) {
        if (button.nameSize() <= 0) {
            painter.restore();
            return;
        }
        if (!inEditor && button.cacheTextAttributes && button.cacheTextFont) {
            font = *button.cacheTextFont;
        } else {
            font = nameFont(button);
            if (!inEditor) {
                button.cacheTextFont = font;
                button.cacheTextAttributes = attributesKey(button);
            }
        }
        QPointF point = alignmentPoint(alignment, box);
        if (showsHotKey)
            point.ry() -= row == 1 ? hotKeyHalfLineShift : row == 2 ? hotKeyLineShift : 0;
        nameLayout = &captionLayout(button.cacheText, button.cacheTextLayout, name, font);
        nameTopLeft = captionTopLeft(*nameLayout, point, anchor);
    }

    QFont keyFont = QGuiApplication::font();
    const QStaticText* keyLayout = nullptr;
    QPointF keyTopLeft;
    if (showsHotKey) {
        keyFont.setPixelSize(hotKeyPixelSize);
        QPointF point = alignmentPoint(alignment, box);
        point.ry() += row == 0 ? hotKeyLineShift : row == 1 ? hotKeyHalfLineShift : 0;
        keyLayout = &captionLayout(button.cacheTextHotkey, button.cacheTextHotkeyLayout, *hotKey->stringValue(), keyFont);
        keyTopLeft = captionTopLeft(*keyLayout, point, anchor);
    }

    if (nameLayout && keyLayout)
        fitCaptions(nameTopLeft, *nameLayout, name, font, keyTopLeft, *keyLayout, *hotKey->stringValue(), keyFont, box,
            row);
    if (nameLayout)
        paintCaption(painter, *nameLayout, font, button.nameColor(), box, nameTopLeft);
    if (keyLayout)
        paintCaption(painter, *keyLayout, keyFont, contrastingTextColor(fillColor), box, keyTopLeft);

    painter.restore();
}

void HighlightButtonDraw::paintLineGlow(QPainter& painter, const QPointF& from, const QPointF& to, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QColor layer = color;
    layer.setAlpha(glowAlpha);
    for (int step = glowSteps; step >= 1; --step) {
        painter.setPen(QPen(layer, 2 + 2 * step * glowStep, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(from, to);
    }
    painter.restore();
}
