/*
 * Turns playlist items into painted outline rows. The delegate resolves an index to its item, lets
 * the style draw the background, sets the pen and hands over to the cell chosen by the item's
 * type. That cell has fill gather texts, marks and column widths from the item and the display
 * settings, then paints them from left to right. The cells keep no state, so fill runs again at
 * each paint and reads the settings afresh.
 */
#include "playlist/ui/PlaylistItemCells.h"

#include "drawing/AnimatedDrawing.h"
#include "platform/Localized.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "playlist/ui/PlaylistOutlineModel.h"
#include "services/ColorExtensions.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/StringExtensions.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"
#include "widgets/CustomCells.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Only the index is off until chosen.
bool displaySetting(const char* key)
{
    const bool byDefault = qstrcmp(key, PreferenceIdentifier::General::playlistDisplayIndex) != 0;
    const QVariant value = Preferences::get(QString::fromLatin1(key), byDefault);
    // A stored value of another type, such as the text "true" or the number 1, counts as off
    // rather than being converted.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// Label for the speed mark: 1 gives an empty text, so paint leaves the mark out, 2 gives "2x" and
// 0.5 gives "0.5x". The first comparison is exact, so a speed merely close to 1 still gets a
// label.
QString speedText(float speed)
{
    if (speed == 1.0f)
        return {};
    if (std::floor(speed) == speed)
        return QString::number(double(speed), 'f', 0) + QStringLiteral("x");
    return QString::number(speed, 'g', QLocale::FloatingPointShortest) + QStringLiteral("x");
}

QColor presentationColor(const PlaylistHighlight& item)
{
    return item.presentationEnabled ? item.color() : QColor(Qt::gray);
}

} // namespace

bool playlistDisplaySetting(const char* key)
{
    return displaySetting(key);
}

// Shared step of the item, image and slide cells; the header cell does without it. With clipTimes
// the text is a start and an end in a column 158 wide, without it just a length in one 90 wide.
void PlaylistItemCell::fillTimesAndMarks(const PlaylistHighlight& item, PlaylistCellContent& content, bool clipTimes)
{
    // The width is set here for three cell kinds but the index text just by PlaylistItemView, so
    // image and slide rows keep an empty column of 30 and their times start in line with those of
    // the other rows.
    content.indexWidth = displaySetting(PreferenceIdentifier::General::playlistDisplayIndex) ? 30 : 0;
    if (displaySetting(PreferenceIdentifier::General::playlistDisplayTimes)) {
        content.timesWidth = clipTimes ? 158 : 90;
        if (clipTimes) {
            double start = item.start();
            double end = item.end();
            const TrimRange& trim = item.trimmed;
            if (trim.isInForce()) {
                // Trim values are fractions of the untrimmed length. The end has to be computed
                // first, since both sums need the original start: 10 to 20 trimmed to 0.2 and 0.5
                // gives end 10 + 10 * 0.5 = 15, then start 10 + 10 * 0.2 = 12.
                const double length = end - start;
                end = start + length * trim.end;
                start = start + length * trim.start;
            }
            content.times = Functions::timeString(start) + QStringLiteral(" - ") + Functions::timeString(end);
        } else {
            content.times = Functions::timeString(item.end() - item.start());
        }
    }
    // The drawing mark belongs to the angle now set on the item: still frames and animated
    // drawings count just under that layout's uuid, and an entry with nothing in it does not
    // count. Without a layout the mark stays off.
    const auto layout = item.angleLayout();
    bool drawing = false;
    for (const auto& [key, frames] : item.stillFramesInAngle()) {
        if (layout && key == layout->uuid && !frames.empty())
            drawing = true;
    }
    if (!drawing && layout && item.animatedDrawingInAngle()) {
        const auto found = item.animatedDrawingInAngle()->find(layout->uuid);
        drawing = found != item.animatedDrawingInAngle()->end() && found->second && !found->second->objects.empty();
    }
    content.drawing = drawing;
    content.pause = item.presentationPauseAfterHighlight;
    // Normal leaves repeat empty. The two other texts are keys that paint turns into arrows, so a
    // change here must be matched there.
    switch (item.presentationPlaybackMode) {
    case PlaylistHighlightPlaybackMode::Normal:
        break;
    case PlaylistHighlightPlaybackMode::RepeatOnce:
        content.repeat = QStringLiteral("repeat.1");
        break;
    case PlaylistHighlightPlaybackMode::Repeat:
        content.repeat = QStringLiteral("repeat");
        break;
    }
    content.speed = speedText(item.presentationSpeed);
}

PlaylistCellContent PlaylistItemView::fill(const PlaylistHighlight& item) const
{
    PlaylistCellContent content;
    content.name = item.name();
    fillTimesAndMarks(item, content, true);
    if (displaySetting(PreferenceIdentifier::General::playlistDisplayAngle)) {
        const auto layouts = item.angleLayouts();
        if (layouts && layouts->items.size() > 1)
            content.angle = item.angleLayout() ? item.angleLayout()->title : QString();
    }
    // Events and comment share the second line: events Goal and Pass with the comment late read
    // "(Goal, Pass)   late".
    if (displaySetting(PreferenceIdentifier::General::playlistDisplayEvents) && !item.events().empty()) {
        QStringList names;
        for (const auto& event : item.events())
            names << event->name;
        content.comment = QStringLiteral("(") + names.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    if (displaySetting(PreferenceIdentifier::General::playlistDisplayComment) && item.comment()) {
        if (!content.comment.isEmpty())
            content.comment += QStringLiteral("   ");
        content.comment += removingLineBreaksAndTabs(*item.comment());
    }
    // displayIndex counts from zero, so 0 shows as 1. The width set by fillTimesAndMarks doubles
    // as the answer whether the setting is on.
    if (content.indexWidth > 0)
        content.index = QString::number(item.displayIndex() + 1);
    return content;
}

PlaylistCellContent PlaylistHeaderView::fill(const PlaylistHighlight& item) const
{
    PlaylistCellContent content;
    content.name = item.name();
    content.groupCount = countPlaylistRows(item.children(), true, false);
    return content;
}

PlaylistCellContent PlaylistImageView::fill(const PlaylistHighlight& item) const
{
    PlaylistCellContent content;
    fillTimesAndMarks(item, content, false);
    content.name = item.name();
    return content;
}

PlaylistCellContent PlaylistSlideView::fill(const PlaylistHighlight& item) const
{
    PlaylistCellContent content;
    fillTimesAndMarks(item, content, false);
    content.name = localized("Title slide", "Empty name for a title slide");
    if (const auto& data = item.titleSlideData) {
        const bool hasTitle = !data->title.isEmpty();
        const bool hasSubtitle = !data->subtitle.isEmpty();
        // Both texts are joined, so title A and subtitle B read "A | B"; with one of them empty
        // the other stands alone, without the bar.
        content.name = hasTitle && hasSubtitle ? data->title + QStringLiteral(" | ") + data->subtitle
            : hasTitle                         ? data->title
                                               : data->subtitle;
        content.name.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (displaySetting(PreferenceIdentifier::General::playlistDisplayComment))
            content.comment = QString(data->text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return content;
}

// Lays the row out from left to right: x starts after the left offset and grows by the width of
// the parts drawn, so the order of the blocks is the order on screen. The caller must set the pen
// beforehand, as its colour becomes the text colour, and must save the painter, since the brush is
// left changed.
void PlaylistItemCell::paint(QPainter& painter, const QRect& rect, const PlaylistHighlight& item, bool selected) const
{
    const PlaylistCellContent content = fill(item);
    // The pen the delegate chose for the row's state.
    const QColor text = painter.pen().color();
    // Times, angle and comment are drawn at 60 percent alpha, except on a selected row, where they
    // keep the full text colour.
    const QColor faint = selected ? text : QColor::fromRgbF(text.redF(), text.greenF(), text.blueF(), 0.6);
    const QFontMetrics metrics(painter.font());
    const int top = rect.top() + 4;
    const int line = metrics.height();

    // Status mark in the left offset: the item's colour, a cross when hidden in presentation.
    const QRect mark(rect.left() + 12, rect.top() + (rect.height() - 16) / 2, 16, 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(presentationColor(item));
    if (item.type == PlaylistHighlightItemType::Image || item.type == PlaylistHighlightItemType::TitleSlide)
        painter.drawRect(mark);
    else
        painter.drawEllipse(mark);
    if (!item.presentationEnabled || item.important) {
        painter.setPen(QPen(item.important ? QColor(Qt::red) : text, 2));
        painter.drawLine(mark.topLeft(), mark.bottomRight());
    }

    painter.setPen(text);
    int x = rect.left() + leftOffset;
    if (!content.index.isEmpty())
        painter.drawText(QPoint(x, top + metrics.ascent()), content.index);
    x += content.indexWidth;
    if (!content.times.isEmpty()) {
        QFont small = painter.font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        painter.save();
        painter.setFont(small);
        painter.setPen(faint);
        painter.drawText(QPoint(x, top + metrics.ascent()), content.times);
        // The column is wide enough for the times in any font.
        x += std::max(content.timesWidth, QFontMetrics(small).horizontalAdvance(content.times) + 10);
        painter.restore();
    }
    if (item.type == PlaylistHighlightItemType::Image || item.type == PlaylistHighlightItemType::TitleSlide) {
        // The preview: the picture, or the slide's thumbnail.
        const QRect preview(x, rect.top() + 3, 60, rect.height() - 6);
        std::optional<QImage> picture = item.image;
        if (item.type == PlaylistHighlightItemType::TitleSlide && item.titleSlideData && item.titleSlideLayout)
            picture = item.titleSlideLayout->renderImage(*item.titleSlideData, true);
        if (picture && !picture->isNull()) {
            // Scaling keeps the proportions inside a box of 60 by 34 in a row 40 high, so a
            // picture of 100 by 100 comes out 34 by 34. The step to the name is 75 in any case, so
            // names line up with or without a picture.
            const QImage scaled = picture->scaled(preview.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter.drawImage(preview.topLeft(), scaled);
        }
        x += 60 + 15;
    }
    QFont bold = painter.font();
    bold.setBold(true);
    painter.save();
    painter.setFont(bold);
    painter.drawText(QPoint(x, top + metrics.ascent()), content.name);
    x += QFontMetrics(bold).horizontalAdvance(content.name) + 10;
    painter.restore();
    QStringList marks;
    if (content.drawing)
        marks << QStringLiteral("✎");
    if (content.pause)
        marks << QStringLiteral("⏸");
    if (content.repeat == QLatin1String("repeat.1"))
        marks << QStringLiteral("↻1");
    else if (!content.repeat.isEmpty())
        marks << QStringLiteral("↻");
    if (!content.speed.isEmpty())
        marks << content.speed;
    if (!marks.isEmpty()) {
        const QString shown = marks.join(QLatin1Char(' '));
        painter.drawText(QPoint(x, top + metrics.ascent()), shown);
        x += metrics.horizontalAdvance(shown) + 10;
    }
    if (!content.angle.isEmpty()) {
        painter.save();
        painter.setPen(faint);
        painter.drawText(QPoint(x, top + metrics.ascent()), content.angle);
        painter.restore();
    }
    if (!content.comment.isEmpty()) {
        painter.save();
        painter.setPen(faint);
        // One text height below the first line and starting after the index column, so it runs
        // under the times; what does not fit ends in an ellipsis.
        const QRect second(rect.left() + leftOffset + content.indexWidth, top + line, rect.width() - leftOffset, line);
        painter.drawText(second, Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(content.comment, Qt::ElideRight, second.width()));
        painter.restore();
    }
}

void PlaylistHeaderView::paint(QPainter& painter, const QRect& rect, const PlaylistHighlight& item, bool selected) const
{
    const PlaylistCellContent content = fill(item);
    const QColor contrast = brightness(item.color()) < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
    if (!selected)
        painter.fillRect(rect, item.color());
    const QFontMetrics metrics(painter.font());
    // A folder mark, the name and the count of items inside, in a badge.
    painter.setPen(contrast);
    painter.setBrush(Qt::NoBrush);
    const QRect folder(rect.left() + 10, rect.top() + (rect.height() - 14) / 2, 20, 14);
    painter.drawRect(folder);
    QFont bold = painter.font();
    bold.setBold(true);
    painter.save();
    painter.setFont(bold);
    painter.drawText(QRect(rect.left() + leftOffset, rect.top(), rect.width() - leftOffset - 50, rect.height()),
        Qt::AlignLeft | Qt::AlignVCenter, content.name);
    painter.restore();
    const QString count = QString::number(content.groupCount);
    // At least 24 wide, so that a short number still fills the badge: digits 7 wide give 19 and
    // are raised to 24, digits 20 wide give 32. Corners of 9 on a height of 18 make the ends
    // round.
    const int width = std::max(24, metrics.horizontalAdvance(count) + 12);
    const QRect badge(rect.right() - width - 10, rect.top() + (rect.height() - 18) / 2, width, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(contrast);
    painter.drawRoundedRect(badge, 9, 9);
    painter.setPen(item.color());
    painter.drawText(badge, Qt::AlignCenter, count);
}

PlaylistItemDelegate::PlaylistItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// One shared instance per kind, built on the first call and reused for all rows, which works
// because the cells hold no data. Callers get a reference and own nothing.
const PlaylistItemCell& PlaylistItemDelegate::cellFor(const PlaylistHighlight& item)
{
    static const PlaylistItemView highlight;
    static const PlaylistHeaderView header;
    static const PlaylistImageView image;
    static const PlaylistSlideView slide;
    switch (item.type) {
    case PlaylistHighlightItemType::Header:
        return header;
    case PlaylistHighlightItemType::Image:
        return image;
    case PlaylistHighlightItemType::TitleSlide:
        return slide;
    case PlaylistHighlightItemType::Highlight:
        break;
    }
    return highlight;
}

void PlaylistItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const PlaylistHighlight* item = PlaylistOutlineModel::itemAt(index);
    if (!item)
        return;
    // The selection and focus background from the style, without its text; then the cell.
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    paintItemWithoutText(painter, plain);
    // The view paints many rows with one painter, so opacity, pen and hint must not leak into the
    // next one.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(item->isVisible ? 1.0 : 0.1);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // Has to come before the cell paints, because the shared paint reads its text colour from this
    // pen.
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    cellFor(*item).paint(*painter, option.rect, *item, selected);
    painter->restore();
}

QSize PlaylistItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return { QStyledItemDelegate::sizeHint(option, index).width(), rowHeight };
}
