#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

// Small numeric operations on model outputs. No state; callable from any thread.
namespace numeric {

// The lower bound below it, the upper bound above it, else the value (NaN passes). The bounds are not checked
// against each other and the lower one is tested first.
template <typename T>
T clamp(const T& value, const T& lower, const T& upper)
{
    if (value < lower)
        return lower;
    if (value > upper)
        return upper;
    return value;
}

// Where the largest of `count` elements from `first`, `stride` elements apart, lies (its offset from `first` in
// elements) and its value; the first of equal maxima wins. Count 0 gives index 0 and minus infinity.
template <typename T>
std::pair<std::int64_t, T> argmax(const T* first, std::int64_t count, std::int64_t stride)
{
    std::pair<std::int64_t, T> best { 0, -std::numeric_limits<T>::infinity() };
    for (std::int64_t position = 0; position < count; ++position) {
        const T value = first[position * stride];
        if (position == 0 || value > best.second)
            best = { position * stride, value };
    }
    return best;
}

// The same over the first `count` elements of `values` (all of them when negative).
template <typename T>
std::pair<std::int64_t, T> argmax(std::span<const T> values, std::int64_t count = -1)
{
    return argmax(values.data(), count < 0 ? std::int64_t(values.size()) : count, 1);
}

// 1 / (exp(-x) + 1).
inline float sigmoid(float x)
{
    return 1.0f / (std::exp(-x) + 1.0f);
}

inline double sigmoid(double x)
{
    return 1.0 / (std::exp(-x) + 1.0);
}

// Every element of the buffer replaced by its sigmoid.
template <typename T>
void sigmoid(T* values, std::int64_t count)
{
    for (std::int64_t index = 0; index < count; ++index)
        values[index] = sigmoid(values[index]);
}

// exp(x - max) / sum: the largest element is taken off first, so large inputs do not overflow.
std::vector<float> softmax(std::span<const float> values);

} // namespace numeric
