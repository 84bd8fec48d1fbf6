#pragma once

#include <QString>

#include <exception>
#include <string>

// Base of every error the application throws or returns: a message for the user
// (already localised) that alerts show and logs record.
class Error : public std::exception {
public:
    explicit Error(QString localizedDescription)
        : m_description(std::move(localizedDescription))
        , m_utf8(m_description.toStdString())
    {
    }

    const QString& localizedDescription() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

    // Set by the code that already showed the error to the user, so that its callers do not show it again.
    bool wasShown() const { return m_shown; }
    void markShown() { m_shown = true; }

private:
    QString m_description;
    std::string m_utf8;
    bool m_shown = false;
};

namespace error_detail {
// Outside the class, so that the member of the same name does not hide the free function.
template <typename Code>
QString describe(Code code)
{
    return localizedDescription(code);
}
} // namespace error_detail

// An error that also carries its subsystem's code. `Code` is an enum class with a
// `QString localizedDescription(Code)` found by argument-dependent lookup.
template <typename Code>
class CodedError : public Error {
public:
    explicit CodedError(Code code)
        : Error(error_detail::describe(code))
        , m_code(code)
    {
    }
    CodedError(Code code, QString description)
        : Error(std::move(description))
        , m_code(code)
    {
    }

    Code code() const { return m_code; }

private:
    Code m_code;
};
