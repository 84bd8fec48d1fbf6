/*
 * Cuts, measures, matches and sorts text. The cutting functions count graphemes:
 * graphemeBoundaries maps character numbers to UTF-16 positions and charactersBetween clamps and
 * slices, so a letter with a combining accent is never split. Sorting cuts names into digit and
 * non-digit runs and compares them pair by pair. The measuring functions use the application's
 * font when none is given.
 */
#include "services/StringExtensions.h"

#include "services/DataExtensions.h"

#include <QCollator>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QString ellipsis = QStringLiteral("\u2026");

// UTF-16 positions of every grapheme boundary, the start and the end included.
std::vector<qsizetype> graphemeBoundaries(const QString& text)
{
    // The list is never empty, so its size less one is the character count, 0 for empty text. An
    // "e" with a combining accent followed by "x" gives 0, 2, 3.
    std::vector<qsizetype> boundaries { 0 };
    if (text.isEmpty())
        return boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder returns -1 after the last boundary, which ends the loop.
    for (qsizetype position = finder.toNextBoundary(); position > 0; position = finder.toNextBoundary())
        boundaries.push_back(position);
    if (boundaries.back() != text.size())
        boundaries.push_back(text.size());
    return boundaries;
}

QString charactersBetween(const QString& text, const std::vector<qsizetype>& boundaries, qsizetype start, qsizetype end)
{
    const auto count = static_cast<qsizetype>(boundaries.size()) - 1;
    // Offsets beyond the text are pulled to its ends: 1 to 9 in "abc" gives "bc". A reversed range
    // gives an empty string.
    start = std::clamp<qsizetype>(start, 0, count);
    end = std::clamp<qsizetype>(end, 0, count);
    if (end <= start)
        return {};
    return text.mid(boundaries[start], boundaries[end] - boundaries[start]);
}

QFont fontOrDefault(const std::optional<QFont>& font)
{
    return font ? *font : QGuiApplication::font();
}

} // namespace

// The ellipsis comes on top of maximumLength. "abcdef" cut to 3 gives "…def" for head, "abc…" for
// tail and "ab…f" for middle, which inserts the ellipsis whatever withEllipsis says.
QString truncated(const QString& text, int maximumLength, TruncateMode mode, bool withEllipsis)
{
    if (maximumLength < 1)
        return {};
    const auto boundaries = graphemeBoundaries(text);
    const auto count = static_cast<qsizetype>(boundaries.size()) - 1;
    const qsizetype n = maximumLength;
    if (count <= n)
        return text;
    switch (mode) {
    case TruncateMode::head:
        return (withEllipsis ? ellipsis : QString()) + charactersBetween(text, boundaries, count - n, count);
    case TruncateMode::tail:
        return charactersBetween(text, boundaries, 0, n) + (withEllipsis ? ellipsis : QString());
    case TruncateMode::middle:
        break;
    }
    // An odd length gives its extra character to the front: 5 keeps 3 in front and 2 at the back.
    const qsizetype back = n / 2;
    return charactersBetween(text, boundaries, 0, n - back) + ellipsis
        + charactersBetween(text, boundaries, count - back, count);
}

bool hasNonWhitespace(const QString& text)
{
    return !text.trimmed().isEmpty();
}

QString removingLineBreaksAndTabs(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar ch : text) {
        if (ch != u'\n' && ch != u'\r' && ch != u'\t')
            result += ch;
    }
    return result;
}

// Text outside a pair is collected too but dropped at the next opening, and an unclosed token is
// never appended: "a{b}c{d" gives only "b". A second opening starts over, so "{a{b}" also gives
// "b". The two marks must differ, because the opening is tested first and an equal pair would
// never close.
QStringList tokens(const QString& text, QChar opening, QChar closing)
{
    QStringList result;
    QString current;
    bool inside = false;
    const auto boundaries = graphemeBoundaries(text);
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const QString character = text.mid(boundaries[i], boundaries[i + 1] - boundaries[i]);
        if (character == opening) {
            current.clear();
            inside = true;
        } else if (character == closing && inside) {
            result.append(current);
            current.clear();
            inside = false;
        } else {
            current += character;
        }
    }
    return result;
}

double textSize(const QString& text, const std::optional<QFont>& font)
{
    // The advance on a single line plus a fixed 10, so empty text gives 10.
    return QFontMetricsF(fontOrDefault(font)).horizontalAdvance(text) + 10.0;
}

double boundingHeight(const QString& text, double width, const std::optional<QFont>& font)
{
    const QFontMetricsF metrics(fontOrDefault(font));
    // The huge height leaves only the width to limit the layout.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, text);
    const double height = bounds.height();
    return std::isfinite(height) ? height : 0.0;
}

qsizetype characterCount(const QString& text)
{
    return static_cast<qsizetype>(graphemeBoundaries(text).size()) - 1;
}

QString substring(const QString& text, qsizetype offset, qsizetype length)
{
    // The end is worked out before clamping: offset -1 with length 3 in "abcd" gives "ab".
    return charactersBetween(text, graphemeBoundaries(text), offset, offset + length);
}

QString substringFromOffset(const QString& text, qsizetype offset)
{
    const auto boundaries = graphemeBoundaries(text);
    return charactersBetween(text, boundaries, offset, static_cast<qsizetype>(boundaries.size()) - 1);
}

QString substringToOffset(const QString& text, qsizetype offset)
{
    return charactersBetween(text, graphemeBoundaries(text), 0, offset);
}

QString substringFromOffsetToOffset(const QString& text, qsizetype start, qsizetype end)
{
    return charactersBetween(text, graphemeBoundaries(text), start, end);
}

qsizetype indexAtOffset(const QString& text, qsizetype offset)
{
    const auto boundaries = graphemeBoundaries(text);
    // A UTF-16 position, ready for QString calls, not a character number.
    return boundaries[std::clamp<qsizetype>(offset, 0, static_cast<qsizetype>(boundaries.size()) - 1)];
}

QString sha256Hex(const QString& text)
{
    return hexString(sha256(text.toUtf8()));
}

QStringList regexCaptures(const QRegularExpressionMatch& match, int firstGroup, int endGroup)
{
    QStringList result;
    for (int group = firstGroup; group < endGroup; ++group) {
        // A group outside the match gives a null string; callers want one entry per group.
        const QString captured = match.captured(group);
        result.append(captured.isNull() ? QString("") : captured);
    }
    return result;
}

QList<QStringList> regexMatches(const QString& text, const QString& pattern)
{
    const QRegularExpression expression(pattern);
    // An invalid pattern gives the same empty list as a pattern without matches.
    if (!expression.isValid())
        return {};
    QList<QStringList> result;
    auto iterator = expression.globalMatch(text);
    while (iterator.hasNext()) {
        const QRegularExpressionMatch match = iterator.next();
        // Group 0, the whole match, comes first. "(a)(b)?" on "a" gives "a", "a" and an empty
        // string.
        result.append(regexCaptures(match, 0, expression.captureCount() + 1));
    }
    return result;
}

namespace {

QCollator& standardCollator()
{
    // One collator for each thread, since a QCollator must not be shared between threads without
    // locking.
    thread_local QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// Runs of digits compare by value whatever the locale (the C locale's collator would not).
int compareDigits(QStringView a, QStringView b)
{
    // The last digit stays, so "000" becomes "0". Without leading zeros the longer run is the
    // larger number, and nothing is converted to an integer that could overflow: "007" equals "7",
    // and "12" beats "9".
    while (a.size() > 1 && a.front() == u'0')
        a = a.mid(1);
    while (b.size() > 1 && b.front() == u'0')
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// The position must lie inside the text. It moves on by at least one, which lets the caller's loop
// end; "Take2b" yields "Take", "2" and "b".
QStringView nextChunk(QStringView text, qsizetype& position)
{
    const qsizetype start = position;
    const bool digits = text[position].isDigit();
    while (position < text.size() && text[position].isDigit() == digits)
        ++position;
    return text.mid(start, position - start);
}

} // namespace

// Returns -1, 0 or 1. "Take 2" comes before "Take 10": the runs "Take " are equal, then 2 is less
// than 10.
int localizedStandardCompare(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const QStringView chunkA = nextChunk(a, i);
        const QStringView chunkB = nextChunk(b, j);
        const bool digitsA = chunkA.front().isDigit();
        const bool digitsB = chunkB.front().isDigit();
        int result = 0;
        if (digitsA && digitsB)
            result = compareDigits(chunkA, chunkB);
        else
            result = standardCollator().compare(chunkA, chunkB);
        if (result != 0)
            return result < 0 ? -1 : 1;
    }
    // All shared runs were equal, so the name with text left over comes later: "Clip" before
    // "Clip2".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Names equal run by run, such as "a01" and "a1", get their order from the whole text.
    const int whole = standardCollator().compare(a, b);
    return whole < 0 ? -1 : (whole > 0 ? 1 : 0);
}

void sortLocalizedStandard(QStringList& names)
{
    // Names that compare equal, such as those differing only in case, keep their given order.
    std::stable_sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return localizedStandardCompare(a, b) < 0; });
}

QString capitalizedWords(const QString& text)
{
    // Capitals inside words are lost: "HDMI out" becomes "Hdmi Out".
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar& character : result) {
        // Only white space starts a new word, so "left-hand" becomes "Left-hand".
        if (character.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            character = character.toUpper();
            wordStart = false;
        }
    }
    return result;
}
