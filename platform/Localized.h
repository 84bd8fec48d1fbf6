#pragma once

#include <QString>

#include <concepts>
#include <type_traits>
#include <variant>
#include <vector>

// One argument of a printf-style format: integers, reals and text.
class FormatArgument {
public:
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    FormatArgument(T value)
    {
        if constexpr (std::is_signed_v<T>)
            m_value = static_cast<long long>(value);
        else
            m_value = static_cast<unsigned long long>(value);
    }
    template <std::floating_point T>
    FormatArgument(T value)
        : m_value(static_cast<double>(value))
    {
    }
    FormatArgument(const QString& value)
        : m_value(value)
    {
    }
    FormatArgument(const char* value)
        : m_value(QString::fromUtf8(value))
    {
    }

    using Value = std::variant<long long, unsigned long long, double, QString>;
    const Value& value() const { return m_value; }

private:
    Value m_value;
};

// Formats as printf does, with "%@" for text and positional "%1$@" forms, so that
// translations may reorder arguments. A conversion without an argument stays as written;
// a mistyped argument is converted.
QString formatString(const QString& format, const std::vector<FormatArgument>& arguments);

// Every user-visible text goes through here: `text` is the key, `comment` tells the
// translator where it shows.
QString localized(const char* text, const char* comment);

template <typename... Arguments>
    requires(sizeof...(Arguments) > 0)
QString localized(const char* text, const char* comment, const Arguments&... arguments)
{
    return formatString(localized(text, comment), {FormatArgument(arguments)...});
}
