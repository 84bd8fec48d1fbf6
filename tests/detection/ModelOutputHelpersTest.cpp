/*
 * Checks the arithmetic that turns raw model output into numbers and pictures. The first tests pin
 * clamp, argmax, sigmoid and softmax at their edge cases; the rest build small OpenCV arrays with
 * a helper and convert them to images by mapping a given value range onto 0 to 255. Expected
 * values are exact where rounding or the order of operations matters.
 */
#include "detection/MultiArrayImage.h"
#include "detection/NumericHelpers.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <array>

using numeric::argmax;
using numeric::clamp;

TEST(NumericHelpers, clampTestsTheLowerBoundFirstAndPassesNaN)
{
    struct Case {
        double value, lower, upper, expected;
    };
    const Case cases[] = {
        { 300, 0, 255, 255 },
        { -4, 0, 255, 0 },
        { 0, 0, 255, 0 },
        { 255, 0, 255, 255 },
        { 5, 10, 0, 10 }, // bounds the wrong way round
        { 20, 10, 0, 0 },
    };
    // With the bounds reversed, the result shows which test comes first: 5 is below the lower
    // bound 10 and gives 10, while 20 passes that test, exceeds the upper bound 0 and gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(clamp(c.value, c.lower, c.upper), c.expected) << c.value << " in " << c.lower << " ... " << c.upper;
    // NaN compares false with both bounds, so neither replaces it.
    EXPECT_TRUE(std::isnan(clamp(std::nan(""), 0.0, 255.0)));
    EXPECT_EQ(clamp(300, 0, 255), 255);
}

TEST(NumericHelpers, argmaxFindsTheFirstLargestAtItsStride)
{
    // The value 3 occurs at 1 and 2; the earlier index must win.
    const std::array<float, 4> values { 1, 3, 3, 2 };
    EXPECT_EQ(argmax(std::span<const float>(values)), std::make_pair(std::int64_t(1), 3.0f));
    const std::array<double, 3> leading { 1, 2, 9 };
    // The count limits the search to 1 and 2, so the 9 is not considered.
    EXPECT_EQ(argmax(std::span<const double>(leading), 2), std::make_pair(std::int64_t(1), 2.0));
    const std::array<double, 6> memory { 0, 9, 5, 1, 7, 8 };
    // Three elements at stride 2 are 0, 5 and 7. The index returned is the offset in memory, 4,
    // not the element number 2.
    EXPECT_EQ(argmax(memory.data(), 3, 2), std::make_pair(std::int64_t(4), 7.0));
    const auto empty = argmax(std::span<const float>());
    EXPECT_EQ(empty.first, 0);
    // Index 0 is also a valid answer, so negative infinity is what tells an empty input apart.
    EXPECT_EQ(empty.second, -std::numeric_limits<float>::infinity());
}

TEST(NumericHelpers, sigmoidAndSoftmaxStayFiniteAtLargeValues)
{
    EXPECT_EQ(numeric::sigmoid(0.0), 0.5);
    EXPECT_EQ(numeric::sigmoid(-100.0f), 0.0f);
    EXPECT_EQ(numeric::sigmoid(100.0f), 1.0f);
    std::array<double, 3> buffer { 0, 100, -100 };
    numeric::sigmoid(buffer.data(), 3);
    EXPECT_EQ(buffer[0], 0.5);
    EXPECT_NEAR(buffer[1], 1.0, 1e-12);
    numeric::sigmoid(buffer.data(), 0);

    EXPECT_TRUE(numeric::softmax({}).empty());
    const auto single = numeric::softmax(std::vector<float> { 3.5f });
    ASSERT_EQ(single.size(), 1u);
    EXPECT_NEAR(single[0], 1.0f, 1e-6);
    // The exponential of 1000 overflows, and dividing infinity by infinity would give NaN instead
    // of two equal shares.
    const auto large = numeric::softmax(std::vector<float> { 1000, 1000 });
    ASSERT_EQ(large.size(), 2u);
    for (const float share : large)
        EXPECT_NEAR(share, 0.5f, 1e-6);
    const auto plain = numeric::softmax(std::vector<float> { 1, 2, 3 });
    // Adding 500 to every value multiplies all exponentials by the same factor, which cancels, so
    // the shares must not change.
    const auto shifted = numeric::softmax(std::vector<float> { 501, 502, 503 });
    for (int index = 0; index < 3; ++index)
        EXPECT_NEAR(plain[index], shifted[index], 1e-6);
}

namespace {

cv::Mat filled(std::vector<int> shape, int type, std::function<double(int)> value)
{
    cv::Mat array(int(shape.size()), shape.data(), type);
    // A one-row view of the same memory, without a copy: writing through it fills the array
    // whatever its number of dimensions. This relies on a newly allocated array being continuous.
    cv::Mat flat(1, int(array.total()), type, array.data);
    for (int index = 0; index < int(array.total()); ++index) {
        if (type == CV_32F)
            flat.at<float>(index) = float(value(index));
        else if (type == CV_32S)
            flat.at<std::int32_t>(index) = std::int32_t(value(index));
        else
            flat.at<double>(index) = value(index);
    }
    return array;
}

} // namespace

TEST(MultiArrayImage, threeChannelsGiveAnOpaqueColourPicture)
{
    // Channel 0 all 1, channel 1 all 0, channel 2 from 0 to 1 along the pixels.
    const cv::Mat array = filled({ 3, 2, 2 }, CV_32F, [](int index) {
        // Each channel has four pixels, so indices 8 to 11 are channel 2 and run 0, 1/3, 2/3, 1.
        // The last pixel therefore has full blue and the first has none.
        const int channel = index / 4;
        return channel == 0 ? 1.0 : channel == 1 ? 0.0 : (index % 4) / 3.0;
    });
    const auto image = multiArrayImage(array, 0, 1);
    ASSERT_TRUE(image) << image.error().what();
    EXPECT_EQ(image->size(), QSize(2, 2));
    EXPECT_TRUE(image->hasAlphaChannel());
    EXPECT_EQ(image->pixelColor(1, 1), QColor(255, 0, 255, 255));
    EXPECT_EQ(image->pixelColor(0, 0), QColor(255, 0, 0, 255));

    const auto rgb = multiArrayRGBImage(array, 0, 1);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->pixelColor(1, 1), QColor(255, 0, 255, 255));
    EXPECT_FALSE(multiArrayRGBImage(filled({ 2, 2, 2 }, CV_32F, [](int) { return 0; }), 0, 1));
}

TEST(MultiArrayImage, channelsAndShapesAreCheckedWithTheirMessages)
{
    const cv::Mat grey = filled({ 2, 2 }, CV_64F, [](int index) { return index * 0.25; });
    // Integer division by the 16 pixels of a channel fills each channel with its own number, 0 to
    // 4.
    const cv::Mat five = filled({ 5, 4, 4 }, CV_32F, [](int index) { return index / 16; });
    struct Case {
        const char* name;
        cv::Mat array;
        std::optional<int> channel;
        std::optional<MultiArrayAxes> axes;
        const char* message; // empty: a grey picture
    };
    const Case cases[] = {
        { "two dimensions", grey, std::nullopt, std::nullopt, "" },
        { "two dimensions ignore the channel", grey, 7, std::nullopt, "" },
        { "five channels", five, std::nullopt, std::nullopt,
            "Expected channel dimension to have 1, 3, or 4 channels, got 5" },
        { "one of five", five, 4, std::nullopt, "" },
        { "past the last", five, 5, std::nullopt, "Channel must be -1, or between 0 and 4" },
        { "axes outside", five, std::nullopt, MultiArrayAxes { 0, 1, 3 }, "Invalid axes (0, 1, 3) for shape [5, 4, 4]" },
        { "no dimensions", cv::Mat(), std::nullopt, std::nullopt, "Cannot convert MLMultiArray of shape [] to image" },
        { "half floats", cv::Mat(2, 2, CV_16F), std::nullopt, std::nullopt, "Unsupported data type 7" },
    };
    for (const Case& c : cases) {
        const auto image = multiArrayImage(c.array, 0, 4, c.channel, c.axes);
        // An empty message marks a case that must succeed; otherwise the error text must match
        // exactly.
        if (*c.message) {
            ASSERT_FALSE(image) << c.name;
            EXPECT_EQ(image.error().localizedDescription(), c.message) << c.name;
        } else {
            ASSERT_TRUE(image) << c.name << ": " << image.error().what();
            EXPECT_EQ(image->format(), QImage::Format_Grayscale8) << c.name;
        }
    }
    // Channel 4 of the five holds 4 everywhere: white.
    EXPECT_EQ(qGray(multiArrayImage(five, 0, 4, 4)->pixel(2, 2)), 255);
    // The last element is 3 × 0.25 = 0.75, and 0.75 × 255 = 191.25 is cut to 191.
    EXPECT_EQ(qGray(multiArrayImage(grey, 0, 1)->pixel(1, 1)), 191);
}

TEST(MultiArrayImage, integersUseIntegerDivision)
{
    // For the range 0 to 10, 5 × 255 / 10 is 127 in integers; dividing before multiplying would
    // give 0. The 40 lies above the range and is held at 255.
    const cv::Mat array = filled({ 1, 1, 3 }, CV_32S, [](int index) { return std::array { 5, 10, 40 }[index]; });
    const auto bytes = multiArrayImageBytes(array, 0, 10);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->bytes, (std::vector<std::uint8_t> { 127, 255, 255 }));
}
