#pragma once

#include "services/TruncateMode.h"

#include <QFont>
#include <QList>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>

#include <optional>

// Text helpers. Offsets and lengths count user-perceived characters (grapheme clusters),
// never UTF-16 units. Offsets outside the text are clamped; an end before the start gives "".

// Shortens to at most `maximumLength` characters; `middle` always inserts the ellipsis.
QString truncated(const QString& text, int maximumLength, TruncateMode mode, bool withEllipsis);

bool hasNonWhitespace(const QString& text);
// First letter of each word (between white space) upper case, the others lower case.
QString capitalizedWords(const QString& text);
QString removingLineBreaksAndTabs(const QString& text);

// The texts between `opening` and `closing`; an unfinished token at the end is dropped.
QStringList tokens(const QString& text, QChar opening, QChar closing);

// One-line width in `font` (default: the application font) plus 10 points.
double textSize(const QString& text, const std::optional<QFont>& font = std::nullopt);
// Height of the text wrapped to `width`; 0 when that height is not finite.
double boundingHeight(const QString& text, double width, const std::optional<QFont>& font = std::nullopt);

qsizetype characterCount(const QString& text);
QString substring(const QString& text, qsizetype offset, qsizetype length);
QString substringFromOffset(const QString& text, qsizetype offset);
QString substringToOffset(const QString& text, qsizetype offset);
QString substringFromOffsetToOffset(const QString& text, qsizetype start, qsizetype end);
// The UTF-16 position `offset` characters after the start (clamped to the text's size).
qsizetype indexAtOffset(const QString& text, qsizetype offset);

// Lower-case hexadecimal SHA-256 of the UTF-8 bytes.
QString sha256Hex(const QString& text);

// Groups first..end-1 of a match; a group that took no part in the match gives "".
QStringList regexCaptures(const QRegularExpressionMatch& match, int firstGroup, int endGroup);
// Every match of `pattern` in `text`, each as its groups 0..last; an invalid pattern gives none.
QList<QStringList> regexMatches(const QString& text, const QString& pattern);

// The order of names shown to users: locale-aware, case-insensitive, numbers by value ("Row 2" < "Row 10").
int localizedStandardCompare(const QString& a, const QString& b);
void sortLocalizedStandard(QStringList& names);
