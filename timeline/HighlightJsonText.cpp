#include "timeline/HighlightJsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace {

bool appendNumber(QByteArray& text, double value)
{
    if (!std::isfinite(value))
        return false;
    text.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
    return true;
}

// ASCII as QJsonDocument escapes it: the quote, the backslash and the control characters; anything beyond ASCII
// goes through Qt's own writer, which also decides what becomes of a lone surrogate.
void appendString(QByteArray& text, const QString& value)
{
    static constexpr char hex[] = "0123456789abcdef";
    const qsizetype start = text.size();
    text.append('"');
    for (const QChar character : value) {
        const char16_t unit = character.unicode();
        if (unit >= 0x80) {
            text.truncate(start);
            const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
            text.append(array.constData() + 1, array.size() - 2);
            return;
        }
        if (unit >= 0x20 && unit != u'"' && unit != u'\\') {
            text.append(char(unit));
            continue;
        }
        text.append('\\');
        switch (unit) {
        case u'"':
            text.append('"');
            break;
        case u'\\':
            text.append('\\');
            break;
        case u'\b':
            text.append('b');
            break;
        case u'\f':
            text.append('f');
            break;
        case u'\n':
            text.append('n');
            break;
        case u'\r':
            text.append('r');
            break;
        case u'\t':
            text.append('t');
            break;
        default:
            text.append("u00");
            text.append(hex[unit >> 4]);
            text.append(hex[unit & 0xf]);
            break;
        }
    }
    text.append('"');
}

} // namespace

bool HighlightJsonText::append(QByteArray& text, const TimelineJsonSnapshot::Highlight& highlight)
{
    if (!highlight.stillFramesInAngle.empty() || !highlight.animatedDrawingInAngle.empty())
        return false;
    const qsizetype start = text.size();
    const auto undo = [&] {
        text.truncate(start);
        return false;
    };
    // The keys in the order QJsonObject keeps them: sorted.
    text.append('{');
    if (highlight.angleLayout) {
        text.append("\"angleLayout\":");
        appendString(text, *highlight.angleLayout);
        text.append(',');
    }
    if (highlight.comment) {
        text.append("\"comment\":");
        appendString(text, *highlight.comment);
        text.append(',');
    }
    text.append("\"end\":");
    if (!appendNumber(text, highlight.end))
        return undo();
    text.append(",\"events\":[");
    bool first = true;
    for (const auto& event : highlight.events) {
        if (!first)
            text.append(',');
        first = false;
        text.append("{\"name\":");
        appendString(text, event.name);
        if (event.time) {
            text.append(",\"time\":");
            if (!appendNumber(text, *event.time))
                return undo();
        }
        text.append('}');
    }
    text.append("],\"start\":");
    if (!appendNumber(text, highlight.start))
        return undo();
    text.append('}');
    return true;
}
