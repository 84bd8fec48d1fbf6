/*
 * Times the ways a layout turns one title slide into pixels or layers, and the same slide painted
 * by hand with QPainter for comparison. Each benchmark builds its own slide before its loop, so
 * decoding the background and building the layouts stay out of the samples. The hand-painted runs
 * still make one layer tree first, because they take their fonts, texts and rectangles from it.
 * Every loop reads the clock before its result goes out of scope, so releasing the result is not
 * timed.
 */
#include "bench/common/BenchmarkReport.h"
#include "platform/ImageLayer.h"
#include "platform/Layer.h"
#include "playlist/PlaylistTitleSlideLayout.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "playlist/TitleSlideTextLayer.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

// The "Text + Image" title slide with a 4K background picture and the placeholder content: the full picture, the
// thumbnail, the layer tree alone and a thumbnail asked for again (an outline repaint); the baseline paints the
// same rectangles, picture and texts with QPainter directly. Reports p50 and p99 of single runs.
namespace {

// Generated, so the benchmark needs no picture file and gets the same pixels each run.
QImage backgroundPicture4K()
{
    QImage picture(3840, 2160, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 3840, 2160);
    gradient.setColorAt(0, QColor(20, 60, 120));
    gradient.setColorAt(1, QColor(200, 90, 30));
    painter.fillRect(picture.rect(), gradient);
    // The moduli keep every 40-pixel square inside the picture: x is at most 3799, y at most 2099.
    // Index 40 wraps round to x = 3880 % 3800 = 80 and y = 2120 % 2100 = 20.
    for (int index = 0; index < 200; ++index)
        painter.fillRect(
            QRect((index * 97) % 3800, (index * 53) % 2100, 40, 40), QColor::fromHsv(index % 360, 90, 240));
    return picture;
}

struct Slide {
    Slide()
    {
        auto style = std::make_shared<PlaylistTitleSlideConfiguration>(PlaylistTitleSlideStyle::makeDefault());
        PlaylistTitleSlideStyle::setBackgroundImage(*style, backgroundPicture4K());
        PlaylistTitleSlideStyle::backgroundPicture(*style); // decoded once, as a shown style is
        // Chosen by position, so a change in the order of the built-in layouts changes which slide
        // is measured. directPaint also relies on the order of this layout's items.
        layout = PlaylistTitleSlidePreset::builtInLayouts(style)[6];
    }
    std::shared_ptr<PlaylistTitleSlideLayout> layout;
    // Held by reference, so all the benchmarks read the placeholder itself and must not alter it.
    const PlaylistTitleSlideData& data = PlaylistTitleSlideData::makePlaceholder();
};

void BM_RenderFullPicture(benchmark::State& state)
{
    Slide slide;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto image = slide.layout->renderImage(slide.data, false);
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(image->constBits());
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("1920 x 1080, Text + Image, 4K background");
}
BENCHMARK(BM_RenderFullPicture)->Unit(benchmark::kMillisecond);

// The second argument of renderImage is the only difference from the full picture. The result is a
// tenth as wide and high, a hundredth of the pixels.
void BM_RenderThumbnail(benchmark::State& state)
{
    Slide slide;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto image = slide.layout->renderImage(slide.data, true);
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(image->constBits());
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("192 x 108");
}
BENCHMARK(BM_RenderThumbnail)->Unit(benchmark::kMillisecond);

void BM_CachedThumbnail(benchmark::State& state)
{
    Slide slide;
    // The first request is made outside the loop, so that the samples hold only repeated ones.
    slide.layout->cachedThumbnail(slide.data);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto image = slide.layout->cachedThumbnail(slide.data);
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(image->constBits());
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("the same slide asked again");
}
BENCHMARK(BM_CachedThumbnail)->Unit(benchmark::kMillisecond);

// Builds the tree without painting it, which shows how much of a render goes into layers and text
// fitting.
void BM_MakeLayer(benchmark::State& state)
{
    Slide slide;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto root = slide.layout->makeLayer(slide.data, false, false, QSizeF(1920, 1080));
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(root.get());
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("layer tree at 1920 x 1080, texts fitted");
}
BENCHMARK(BM_MakeLayer)->Unit(benchmark::kMillisecond);

// The baseline: the rectangles, picture and texts that the tree holds, painted straight onto a new picture
// (fonts as the fit chose them; the 4K picture drawn into its rectangle each time, or once scaled beforehand).
void directPaint(benchmark::State& state, bool prescaled)
{
    Slide slide;
    // Must stay alive to the end of the function although it is not read again: the layout's items
    // refer to their layers only weakly, and the lock() calls below need the tree to hold them.
    const auto tree = slide.layout->makeLayer(slide.data, false, false, QSizeF(1920, 1080));
    const auto& items = slide.layout->items();
    // Expects the title, the text and the image at items 0, 1 and 2. A different order would make
    // a cast give null, and the loop uses the results unchecked.
    const auto title = std::dynamic_pointer_cast<TitleSlideTextLayer>(items[0].layer.lock());
    const auto text = std::dynamic_pointer_cast<TitleSlideTextLayer>(items[1].layer.lock());
    const auto image = std::dynamic_pointer_cast<ImageLayer>(items[2].layer.lock());
    const QImage picture = *PlaylistTitleSlideStyle::backgroundPicture(*slide.layout->config());
    // Both sizes are 16:9, so the fitted rectangle is the whole 1920 x 1080 picture and no bars
    // are left.
    const QRectF backgroundRect = ImageLayer::aspectFitted(picture.size(), QRectF(0, 0, 1920, 1080));
    // Made for both variants before the loop, so its cost is in neither one's samples.
    const QImage scaled
        = picture.scaled(backgroundRect.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Areas y-down: the margin area starts 5 % in; the boxes are the tree's, flipped.
    const QRectF margins(96, 54, 1728, 972);
    // In a y-up frame QRectF::bottom(), y plus height, is the upper edge, so it becomes the new
    // top. The margins' bottom is 54 + 972 = 1026: a frame at (10, 100) of 300 x 50 moves to x =
    // 96 + 10 = 106, y = 1026 - 150 = 876.
    auto flipped = [&](const QRectF& frame) {
        return QRectF(margins.left() + frame.left(), margins.bottom() - frame.bottom(), frame.width(), frame.height());
    };
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Allocated inside the timed part, so the cost of a new picture counts here too. QImage
        // leaves its pixels uninitialised, hence the fill.
        QImage out(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(out.rect(), Qt::black);
        // The scaled copy is drawn pixel for pixel, while the other branch resamples about 8.3
        // million pixels to 2.1 million in every iteration.
        if (prescaled) {
            painter.drawImage(backgroundRect.topLeft(), scaled);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(backgroundRect, picture);
        }
        painter.setPen(Qt::white);
        painter.setFont(title->font);
        painter.drawText(
            flipped(title->outerFrame()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title->string);
        // A copy, so the layer's own font keeps its size. setPixelSize takes whole pixels, so a
        // fitted size of 41.7 is drawn at 41.
        QFont body = text->font;
        body.setPixelSize(int(text->fontSize));
        painter.setFont(body);
        painter.drawText(flipped(text->outerFrame()), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text->string);
        const QRectF imageBox = flipped(image->frame());
        // Painted before the picture, so that the tint stays visible wherever the aspect-fitted
        // picture does not cover its box.
        painter.fillRect(imageBox, QColor::fromRgbF(1, 1, 1, 0.1));
        // Set again because the prescaled branch has not turned it on, and this picture is scaled
        // in both variants.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(ImageLayer::aspectFitted(image->contents.size(), imageBox), image->contents);
        // Ends the painting before the clock is read, so that finishing it is part of the sample
        // and the pixels are complete when used below.
        painter.end();
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(out.constBits());
    }
    reportPercentiles(state, milliseconds);
}

void BM_DirectPaintSameSlide(benchmark::State& state)
{
    directPaint(state, false);
    state.SetLabel("QPainter, 4K picture drawn into its rectangle");
}
BENCHMARK(BM_DirectPaintSameSlide)->Unit(benchmark::kMillisecond);

// Set against BM_DirectPaintSameSlide, the difference is what resampling the 4K background costs
// per picture.
void BM_DirectPaintPrescaled(benchmark::State& state)
{
    directPaint(state, true);
    state.SetLabel("QPainter, picture scaled beforehand");
}
BENCHMARK(BM_DirectPaintPrescaled)->Unit(benchmark::kMillisecond);

} // namespace
