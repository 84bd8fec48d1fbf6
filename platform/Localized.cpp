/*
 * Translates user-visible text and fills in its arguments. The variadic localized() in the header
 * looks the key up first and passes the result to formatString(), which walks the format once,
 * copying plain text and resolving each conversion against the argument list. Text conversions go
 * through asText() and numeric ones through formatNumber(); both branch on the type the argument
 * really holds, so the conversion letter alone never decides how a value is read.
 */
#include "platform/Localized.h"

#include <QCoreApplication>

// When no translation is found, translate() returns `text` itself, so the key doubles as the
// default wording.
QString localized(const char* text, const char* comment)
{
    return QCoreApplication::translate("Quorlane", text, comment);
}

namespace {

// Integers come out in plain decimal. Reals get QString::number's default of six significant
// digits, so 1234567.0 reads 1.23457e+06.
QString asText(const FormatArgument::Value& value)
{
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>)
                return v;
            else
                return QString::number(v);
        },
        value);
}

QString formatNumber(const QString& spec, QChar conversion, const FormatArgument::Value& value)
{
    const QByteArray flags = spec.toLatin1(); // flags, width, precision: without length modifiers
    const char c = conversion.toLatin1();
    const bool isReal = QStringLiteral("fFeEgGaA").contains(conversion);
    const bool isUnsigned = QStringLiteral("uxXo").contains(conversion);
    const QByteArray realFormat = "%" + flags + c;
    // Integers are held in 64 bits, so "ll" is put in whatever length the format asked for: "%05d"
    // and "%05ld" both end up as "%05lld".
    const QByteArray integerFormat = "%" + flags + "ll" + c;

    return std::visit(
        [&](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                // Text given to a numeric conversion is parsed; text that is not a number gives 0.
                if (isReal)
                    return QString::asprintf(realFormat.constData(), v.toDouble());
                return QString::asprintf(integerFormat.constData(), v.toLongLong());
            } else if (isReal) {
                return QString::asprintf(realFormat.constData(), static_cast<double>(v));
            } else if (isUnsigned) {
                // A negative value wraps at 64 bits even if it came from an int: -1 with "%x"
                // prints sixteen f's, not eight.
                return QString::asprintf(integerFormat.constData(), static_cast<unsigned long long>(v));
            } else {
                return QString::asprintf(integerFormat.constData(), static_cast<long long>(v));
            }
        },
        value);
}

} // namespace

QString formatString(const QString& format, const std::vector<FormatArgument>& arguments)
{
    static const QString lengthModifiers = QStringLiteral("hlLqjzt");
    static const QString conversions = QStringLiteral("@sdiouxXfFeEgGaAcp");

    QString result;
    result.reserve(format.size());
    std::size_t nextArgument = 0;
    const qsizetype size = format.size();
    qsizetype i = 0;
    // Each branch moves i forward, so the loop ends for malformed formats too.
    while (i < size) {
        const QChar ch = format[i];
        if (ch != u'%') {
            result += ch;
            ++i;
            continue;
        }
        if (i + 1 < size && format[i + 1] == u'%') {
            result += u'%';
            i += 2;
            continue;
        }
        // %[position$][flags][width][.precision][length]conversion
        qsizetype j = i + 1;
        qsizetype digitsEnd = j;
        while (digitsEnd < size && format[digitsEnd].isDigit())
            ++digitsEnd;
        std::size_t index = nextArgument;
        bool positional = false;
        // Leading digits are a position only when "$" follows. In "%2$@" they select index 1; in
        // "%05d" j stays put and the same digits are read again below as flag and width. Position
        // 0 wraps round to the largest index, which the range check further down turns away.
        if (digitsEnd > j && digitsEnd < size && format[digitsEnd] == u'$') {
            index = format.mid(j, digitsEnd - j).toULongLong() - 1;
            positional = true;
            j = digitsEnd + 1;
        }
        QString spec;
        while (j < size && QStringLiteral("-+ #0123456789.").contains(format[j]))
            spec += format[j++];
        while (j < size && lengthModifiers.contains(format[j]))
            ++j;
        // Also reached by a "%" at the very end and by "%*d", since "*" is not accepted as a
        // width.
        if (j >= size || !conversions.contains(format[j])) {
            // Not a conversion: keep the text as written.
            result += format.mid(i, j - i);
            i = j;
            continue;
        }
        const QChar conversion = format[j];
        // Positional conversions leave the counter alone: in "%2$@ %@" the second one takes the
        // first argument.
        if (!positional)
            ++nextArgument;
        if (index >= arguments.size()) {
            // No argument for it: show the conversion as written rather than guess.
            result += format.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        i = j + 1;
        const auto& value = arguments[index].value();
        // A width or precision needs printf's own "%s", so "%-10@" is formatted as "%-10s". The
        // temporary byte arrays live until the whole expression is done, which keeps both
        // constData() pointers valid for the call.
        if (conversion == u'@' || conversion == u's')
            result += spec.isEmpty() ? asText(value) : QString::asprintf(("%" + spec + "s").toLatin1().constData(), asText(value).toUtf8().constData());
        else if (conversion == u'c')
            result += std::visit(
                [](const auto& v) -> QString {
                    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QString>)
                        return v.left(1);
                    else {
                        // A number is taken as a Unicode code point: 65 gives "A", and one above
                        // 0xFFFF becomes a surrogate pair.
                        const char32_t code = static_cast<char32_t>(v);
                        return QString::fromUcs4(&code, 1);
                    }
                },
                value);
        else if (conversion == u'p')
            result += asText(value);
        else
            result += formatNumber(spec, conversion, value);
    }
    return result;
}
