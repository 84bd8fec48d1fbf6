#include "timeline/HighlightJsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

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
        // The characters with a short escape, the rest of the control characters as \u00XX.
        static constexpr std::pair<char16_t, char> shortEscapes[]
            = { { u'"', '"' }, { u'\\', '\\' }, { u'\b', 'b' }, { u'\f', 'f' }, { u'\n', 'n' }, { u'\r', 'r' },
                  { u'\t', 't' } };
        text.append('\\');
        const auto* escape = std::find_if(std::begin(shortEscapes), std::end(shortEscapes),
            [unit](const auto& entry) { return entry.first == unit; });
        if (escape != std::end(shortEscapes)) {
            text.append(escape->second);
        } else {
            text.append("u00");
            text.append(hex[unit >> 4]);
            text.append(hex[unit & 0xf]);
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
