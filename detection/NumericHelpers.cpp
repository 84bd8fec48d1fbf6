/*
 * Turns scores into shares that sum to 1; an empty input stays empty.
 */
#include "detection/NumericHelpers.h"

#include <algorithm>

std::vector<float> numeric::softmax(std::span<const float> values)
{
    std::vector<float> result(values.begin(), values.end());
    if (result.empty())
        return result;
    const float largest = *std::max_element(result.begin(), result.end());
    float sum = 0;
    for (float& value : result) {
        // The exponent is at most 0: 1000 and 1000 each give 1, then 0.5.
        value = std::exp(value - largest);
        sum += value;
    }
    for (float& value : result)
        value /= sum;
    return result;
}
