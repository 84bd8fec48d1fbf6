/*
 * Stores a found highlight's row as four strings on its outline item and lays them out part by
 * part. setParts writes the strings under a role of their own; highlightPartsOf reads them back
 * and turns them into five parts, or eight when there are events, each with its face. Both paint
 * and sizeHint walk that same list with the fonts from partFont. A row without the four strings
 * gives an empty list and is left to the base class.
 */
#include "timeline/ui/GlobalSearchHighlightDelegate.h"

#include "project/GlobalSearchEngine.h"
#include "services/Functions.h"
#include "timeline/ui/TimelineFonts.h"
#include "widgets/CustomCells.h"
#include "widgets/DigitalTimeText.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTreeWidgetItem>

namespace {

// The parts of a highlight row, in the order they are drawn.
constexpr int highlightPartsRole = Qt::UserRole + 41;

enum class PartFace { time, name, events, plain };

QFont makePartFont(PartFace face)
{
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    switch (face) {
    case PartFace::time: {
        QFont time = timelineTimeFont(14);
        // QFontInfo names the family Qt really uses; when that is the system's, the time face was
        // not found and the smaller size applies.
        if (QFontInfo(time).family() == QFontInfo(system).family())
            time.setPointSizeF(12);
        return time;
    }
    case PartFace::name: {
        QFont bold = system;
        bold.setPointSizeF(12);
        bold.setBold(true);
        return bold;
    }
    case PartFace::events: {
        QFont thin = system;
        thin.setPointSizeF(12);
        thin.setWeight(QFont::Thin);
        return thin;
    }
    case PartFace::plain:
        break;
    }
    return system;
}

// Made once: the faces are looked up for every part of every drawn row.
QFont partFont(PartFace face, const QFont& field)
{
    static const QFont time = makePartFont(PartFace::time);
    static const QFont name = makePartFont(PartFace::name);
    static const QFont events = makePartFont(PartFace::events);
    switch (face) {
    case PartFace::time:
        return time;
    case PartFace::name:
        return name;
    case PartFace::events:
        return events;
    case PartFace::plain:
        break;
    }
    // Plain parts follow the outline's font as it is at this call, which is why they are not among
    // the cached ones.
    return field;
}

struct HighlightPart {
    PartFace face;
    QString text;
};

std::vector<HighlightPart> highlightPartsOf(const QModelIndex& index)
{
    std::vector<HighlightPart> parts;
    const QStringList stored = index.data(highlightPartsRole).toStringList();
    // Project, timeline and marker rows carry no such strings and come out as an empty list.
    if (stored.size() != 4)
        return parts;
    parts.push_back({ PartFace::time, stored[0] });
    parts.push_back({ PartFace::plain, QStringLiteral(" - ") });
    parts.push_back({ PartFace::name, stored[1] });
    parts.push_back({ PartFace::plain, QStringLiteral(" ") });
    // Without events the brackets go too. A row "Attack" with events "Goal,Pass" and comment
    // "late" reads "Attack (Goal,Pass) late" after the dash; without events it is "Attack", two
    // spaces, "late".
    if (!stored[2].isEmpty()) {
        parts.push_back({ PartFace::plain, QStringLiteral("(") });
        parts.push_back({ PartFace::events, stored[2] });
        parts.push_back({ PartFace::plain, QStringLiteral(")") });
    }
    parts.push_back({ PartFace::plain, QStringLiteral(" ") + stored[3] });
    return parts;
}

} // namespace

void GlobalSearchHighlightDelegate::setParts(QTreeWidgetItem& item, const GlobalSearchHighlight& highlight)
{
    const QStringList parts { Functions::timeString(highlight.start) + QLatin1Char('-')
            + Functions::timeString(highlight.end),
        highlight.rowName, highlight.events.join(QLatin1Char(',')), highlight.comment.value_or(QString()) };
    item.setData(0, highlightPartsRole, parts);
    // Has to stay in step with highlightPartsOf, spaces included, for the plain text to equal the
    // drawn line.
    QString text = parts[0] + QStringLiteral(" - ") + parts[1] + QLatin1Char(' ');
    if (!parts[2].isEmpty())
        text += QLatin1Char('(') + parts[2] + QLatin1Char(')');
    item.setText(0, text + QLatin1Char(' ') + parts[3]);
}

void GlobalSearchHighlightDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto parts = highlightPartsOf(index);
    if (parts.empty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's background, selection and icon as usual, without its text; the parts go where the text would.
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    QRect text = paintItemWithoutText(painter, plain);

    painter->save();
    // The parts advance by their own widths and are not elided, so a long line is cut at the edge
    // of the text's place.
    painter->setClipRect(text);
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    int x = text.left() + 2;
    for (const HighlightPart& part : parts) {
        const QFont font = partFont(part.face, option.font);
        painter->setFont(font);
        const QRect place(x, text.top(), text.right() - x, text.height());
        if (part.face == PartFace::time) {
            // The times in their digital face, digit by digit in even cells.
            DigitalTimeText::draw(*painter, place, Qt::AlignLeft | Qt::AlignVCenter, part.text);
            // The digit cells can add up to a fraction; rounding up, 70.2 to 71, keeps the dash
            // clear of the last digit.
            x += int(std::ceil(DigitalTimeText::width(font, part.text)));
        } else {
            painter->drawText(place, Qt::AlignLeft | Qt::AlignVCenter, part.text);
            x += QFontMetrics(font).horizontalAdvance(part.text);
        }
        if (x > text.right())
            break;
    }
    painter->restore();
}

QSize GlobalSearchHighlightDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const auto parts = highlightPartsOf(index);
    if (parts.empty())
        return size;
    // The icon and 12 pixels of margin come first, then the advance of each part. The height
    // follows the tallest face: with a usual height of 20, a face 22 high makes the row 24.
    int width = option.decorationSize.width() + 12;
    int height = size.height();
    for (const HighlightPart& part : parts) {
        const QFontMetrics metrics(partFont(part.face, option.font));
        width += metrics.horizontalAdvance(part.text);
        height = std::max(height, metrics.height() + 2);
    }
    return { std::max(width, size.width()), height };
}
