/*
 * Brings values into the few types the store keeps, tells whether two such values differ, and
 * converts between text and numbers. The functions hold no state and can be called in any order.
 * The two that handle property lists recurse into lists and maps, so the rule for a single value
 * also holds at every level of nesting. The text parsers read a leading part and ignore what
 * follows it, giving false or 0 when there is nothing usable.
 */
#include "platform/UserDefaultsValues.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <charconv>
#include <cmath>
#include <limits>

// Gives the value in a kept type, or nothing when it, or anything nested in it, has no such form.
// An invalid QVariant also gives nothing, so a caller that takes it to mean removal must test for
// it first.
std::optional<QVariant> UserDefaultsValues::normalised(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
        return value;
    case QMetaType::LongLong:
        return value;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(qint64(value.toLongLong()));
    case QMetaType::ULongLong: {
        const quint64 number = value.toULongLong();
        // Numbers above the qint64 maximum become doubles, which keeps their size but not every
        // digit: 18446744073709551615 becomes 18446744073709551616.0.
        if (number > quint64(std::numeric_limits<qint64>::max()))
            return QVariant(double(number));
        return QVariant(qint64(number));
    }
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& text : value.toStringList())
            list.append(text);
        return QVariant(list);
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& element : value.toList()) {
            // One unsuitable element rejects the whole list, so nothing is dropped silently.
            auto normal = normalised(element);
            if (!normal)
                return std::nullopt;
            list.append(*normal);
        }
        return QVariant(list);
    }
    case QMetaType::QVariantMap:
    // A hash is turned into a map, which has a fixed key order; samePropertyList() relies on that
    // order.
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it) {
            auto normal = normalised(it.value());
            if (!normal)
                return std::nullopt;
            map.insert(it.key(), *normal);
        }
        return QVariant(map);
    }
    default:
        return std::nullopt;
    }
}

// Equal in type and value: a set of 1 over true, or of 1.0 over 1, is a change.
bool UserDefaultsValues::samePropertyList(const QVariant& a, const QVariant& b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    // QVariant's own == converts between number types and would call 1 and 1.0 equal, so the types
    // are compared first. Containers are walked by hand for the same reason, to apply this test to
    // each element.
    if (a.metaType() != b.metaType())
        return false;
    switch (a.typeId()) {
    case QMetaType::QVariantList: {
        const QVariantList left = a.toList();
        const QVariantList right = b.toList();
        if (left.size() != right.size())
            return false;
        for (qsizetype i = 0; i < left.size(); ++i) {
            if (!samePropertyList(left[i], right[i]))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap left = a.toMap();
        const QVariantMap right = b.toMap();
        if (left.size() != right.size())
            return false;
        // Both maps iterate in key order and have equal sizes, so stepping through them together
        // pairs equal keys, and `other` cannot run past its end.
        for (auto it = left.begin(), other = right.begin(); it != left.end(); ++it, ++other) {
            if (it.key() != other.key() || !samePropertyList(it.value(), other.value()))
                return false;
        }
        return true;
    }
    case QMetaType::QDateTime:
        // QDateTime's == compares moments only. The same moment given once in UTC and once in
        // local time counts as a change here.
        return a.toDateTime() == b.toDateTime() && a.toDateTime().timeSpec() == b.toDateTime().timeSpec();
    default:
        return a == b;
    }
}

// A string is true when, after blanks, a sign and leading zeros, it starts with Y, y, T, t or 1-9.
bool UserDefaultsValues::boolFromString(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // Skipping zeros lets the next character decide: "007" stops at 7 and is true, "0" reaches the
    // end and is false, and "0.5" stops at the point and is also false.
    while (i < text.size() && text[i] == u'0')
        ++i;
    if (i == text.size())
        return false;
    const QChar c = text[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

// The leading integer of a string, clamped to the range; 0 when it starts with none.
qint64 UserDefaultsValues::integerFromString(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    quint64 magnitude = 0;
    bool overflow = false;
    // This is 2^63, the magnitude of the smallest qint64 and one more than the largest.
    constexpr quint64 limit = quint64(std::numeric_limits<qint64>::max()) + 1;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        if (overflow)
            continue;
        magnitude = magnitude * 10 + quint64(text[i].unicode() - u'0');
        if (magnitude > limit)
            overflow = true;
    }
    // A magnitude of exactly 2^63 returns the minimum directly, because it does not fit in a
    // positive qint64 that could then be negated.
    if (negative)
        return overflow || magnitude >= limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return overflow || magnitude >= limit ? std::numeric_limits<qint64>::max() : qint64(magnitude);
}

// The leading decimal number of a string; 0 when it starts with none.
double UserDefaultsValues::doubleFromString(const QString& text)
{
    // Characters outside Latin-1 become question marks, which end the number like any other
    // foreign character.
    const QByteArray latin = text.trimmed().toLatin1();
    qsizetype end = 0;
    const auto digitsFrom = [&](qsizetype at) {
        qsizetype n = at;
        while (n < latin.size() && latin[n] >= '0' && latin[n] <= '9')
            ++n;
        return n;
    };
    if (end < latin.size() && (latin[end] == '+' || latin[end] == '-'))
        ++end;
    const qsizetype integerEnd = digitsFrom(end);
    qsizetype mantissaEnd = integerEnd;
    bool anyDigits = integerEnd > end;
    if (mantissaEnd < latin.size() && latin[mantissaEnd] == '.') {
        const qsizetype fractionEnd = digitsFrom(mantissaEnd + 1);
        anyDigits = anyDigits || fractionEnd > mantissaEnd + 1;
        mantissaEnd = fractionEnd;
    }
    // Digits on either side of the point are enough, but a lone sign or point is not a number.
    // Words such as "inf" and "nan" stop here as well and give 0.
    if (!anyDigits)
        return 0.0;
    end = mantissaEnd;
    if (end < latin.size() && (latin[end] == 'e' || latin[end] == 'E')) {
        qsizetype exponent = end + 1;
        if (exponent < latin.size() && (latin[exponent] == '+' || latin[exponent] == '-'))
            ++exponent;
        const qsizetype exponentEnd = digitsFrom(exponent);
        // An exponent counts only when it has digits: "2e+" keeps the end after the 2 and gives 2.
        if (exponentEnd > exponent)
            end = exponentEnd;
    }
    bool ok = false;
    const double number = QString::fromLatin1(latin.left(end)).toDouble(&ok);
    if (ok)
        return number;
    // Out of range: keep the sign, as strtod does.
    return latin.startsWith('-') ? -HUGE_VAL : HUGE_VAL;
}

namespace {
// Without a precision, std::to_chars writes the shortest text that reads back as the same number,
// independent of locale. It adds no terminating zero, so the length comes from result.ptr.
template <typename Number> QString shortestNumberText(Number number)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}
} // namespace

QString UserDefaultsValues::shortestText(double number)
{
    return shortestNumberText(number);
}

// Floats need their own overload: 0.1f gives "0.1", while widened to double first it would give
// "0.10000000149011612".
QString UserDefaultsValues::shortestText(float number)
{
    return shortestNumberText(number);
}

qint64 UserDefaultsValues::clampedInteger(double number)
{
    // NaN has to be taken out first: it fails both comparisons below and would reach the cast,
    // which is undefined for it.
    if (std::isnan(number))
        return 0;
    // As a double this literal rounds up to 2^63, which qint64 cannot hold, so equality must be
    // clamped too.
    if (number >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (number <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    // What is left is in range, and the cast drops the fraction towards zero: -2.7 becomes -2.
    return qint64(number);
}
