/*
 * Builds a text label for each position of each layout instruction in a player item's video
 * composition and paints the labels over the picture. update replaces the whole set for a new item
 * state or picture size, updateVisibility only passes the time on to the existing labels, and
 * paint draws those that are neither hidden nor transparent. The labels keep frames computed from
 * the picture passed to update, so a changed picture rectangle needs another update before
 * painting.
 */
#include "video/ui/AngleNameLayers.h"

#include "media/PlayerItem.h"
#include "media/VideoComposition.h"
#include "platform/Localized.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleLayoutCompositionInstruction.h"
#include "video/CATextLayerAngle.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

AngleNameLayers::AngleNameLayers() = default;
AngleNameLayers::~AngleNameLayers() = default;

void AngleNameLayers::clear()
{
    m_textLayers.clear();
}

void AngleNameLayers::update(const PlayerItem* item, const QRectF& picture, const MediaTime& time)
{
    // An item that isn't ready leaves the existing labels as they are; past this point the old
    // ones are gone.
    if (!item || item->status() != PlayerItem::Status::ReadyToPlay)
        return;
    const bool shown = Preferences::getBool(QString::fromLatin1(PreferenceIdentifier::Playback::showAngleNameOnVideo), false);
    clear();
    const auto& composition = item->videoComposition();
    if (!composition || picture.isEmpty())
        return;
    std::vector<const AngleLayoutCompositionInstruction*> instructions;
    for (const auto& instruction : composition->instructions) {
        // One instruction of another kind ends the update with no labels at all, which is why all
        // are collected before the first label is made.
        const auto* layoutInstruction = dynamic_cast<const AngleLayoutCompositionInstruction*>(instruction.get());
        if (!layoutInstruction)
            return;
        instructions.push_back(layoutInstruction);
    }
    // A picture 1080 high gives 36; one 240 high would give 8 and is raised to 10.
    const double fontSize = std::max(10.0, picture.height() / 30);
    QFont font = QGuiApplication::font();
    font.setPixelSize(int(fontSize));
    const QFontMetricsF metrics(font);
    for (const auto* instruction : instructions) {
        const auto& layout = instruction->layout();
        if (!layout)
            continue;
        const QRectF layoutRect = instruction->layoutRect;
        for (size_t index = 0; index < layout->positions.size(); ++index) {
            const AnglePosition& position = layout->positions[index];
            // The position holds its angle weakly, so the angle may be gone; the label then shows
            // a general name.
            const auto angle = position.angle.lock();
            auto label = CATextLayerAngle::make();
            label->timeRange = instruction->timeRange();
            label->string = angle ? angle->title : localized("Angle", "angle name over the video of a gone angle");
            label->font = font;
            label->fontSize = fontSize;
            label->foregroundColor = Qt::white;
            label->backgroundColor = QColor::fromRgbF(0, 0, 0, 0.4);
            label->zPosition = 100000;
            label->hidden = !shown;
            // The extra half font size leaves a margin beside the text, which paint centres in the
            // frame.
            const QSizeF size(metrics.horizontalAdvance(label->string) + fontSize / 2, metrics.height());
            // Half a text height inside the top-left corner of the angle's picture (y down here).
            const double layoutShift
                = layoutRect.height() > 0 ? layoutRect.top() * picture.height() / layoutRect.height() : 0;
            const double left = picture.left() + picture.width() * position.x + size.height() / 2;
            const double top = picture.top() + position.y * picture.height() + layoutShift + size.height() / 2;
            label->setFrame(QRectF(QPointF(left, top), size));
            m_textLayers.push_back(label);
        }
    }
    updateVisibility(time);
}

void AngleNameLayers::updateVisibility(const MediaTime& time)
{
    for (const auto& label : m_textLayers)
        label->updateVisibility(time);
}

void AngleNameLayers::paint(QPainter& painter) const
{
    for (const auto& label : m_textLayers) {
        if (label->hidden || label->opacity <= 0)
            continue;
        const QRectF frame = label->frame();
        // Saving and restoring for each label keeps its opacity, font and pen from reaching the
        // next one or the caller's drawing.
        painter.save();
        painter.setOpacity(label->opacity);
        painter.fillRect(frame, label->backgroundColor);
        painter.setFont(label->font);
        painter.setPen(label->foregroundColor);
        painter.drawText(frame, Qt::AlignCenter, label->string);
        painter.restore();
    }
}
