#pragma once

#include "platform/Error.h"

#include <utility>
#include <variant>

// A value or the error that kept it from being made. Reading `value()` of an error throws the error,
// so callers that prefer exceptions can write `f().value()`.
template <typename T, typename E = Error>
class [[nodiscard]] Expected {
public:
    Expected(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    Expected(E error)
        : m_state(std::in_place_index<1>, std::move(error))
    {
    }

    bool hasValue() const { return m_state.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    const T& value() const&
    {
        throwIfError();
        return std::get<0>(m_state);
    }
    T& value() &
    {
        throwIfError();
        return std::get<0>(m_state);
    }
    T&& value() &&
    {
        throwIfError();
        return std::get<0>(std::move(m_state));
    }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    T valueOr(T fallback) const& { return hasValue() ? std::get<0>(m_state) : std::move(fallback); }

    // Only when !hasValue().
    const E& error() const { return std::get<1>(m_state); }

private:
    void throwIfError() const
    {
        if (!hasValue())
            throw std::get<1>(m_state);
    }

    std::variant<T, E> m_state;
};
