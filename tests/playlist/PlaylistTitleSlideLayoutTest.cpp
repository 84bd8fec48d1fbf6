/*
 * Checks how title slides are laid out, fitted, stored and drawn. A layout joins element
 * rectangles, given as fractions, with a shared style; makeLayer turns them and a slide's content
 * into a layer tree, and each item then points weakly at its layer, so the tests hold the root
 * while they look at items. Further tests pin the text fitting against a plain size-by-size
 * search, the dictionary forms of layout and style with their fallbacks, and the pictures finally
 * rendered. Geometry is measured from the bottom left, so a larger y is higher on the slide.
 */
#include "playlist/PlaylistTitleSlideLayout.h"
#include "platform/ImageLayer.h"
#include "platform/LayerRenderer.h"
#include "platform/ShapeLayer.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "playlist/TitleSlideTextLayer.h"
#include "services/ImageExtensions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

namespace {

using Type = PlaylistTitleSlideLayoutType;

QImage filledPicture(int width, int height, const QColor& color = Qt::red)
{
    // A new QImage has undefined pixels; filling it makes pixel checks and digests repeatable.
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(color);
    return picture;
}

std::shared_ptr<PlaylistTitleSlideConfiguration> styleWithMargins(float left, float right, float top, float bottom)
{
    // Margins are percentages of the slide: a left margin of 5 on a slide 1920 wide is 96. The
    // rest of the style is the default. It is returned as a shared pointer, so a test can change
    // the style after a layout has taken it.
    auto style = std::make_shared<PlaylistTitleSlideConfiguration>(PlaylistTitleSlideStyle::makeDefault());
    style->marginLeft = left;
    style->marginRight = right;
    style->marginTop = top;
    style->marginBottom = bottom;
    return style;
}

PlaylistTitleSlideLayout titleLayout(std::shared_ptr<PlaylistTitleSlideConfiguration> style)
{
    // Tests reach the elements by index: 0 is the title, 1 the subtitle, 2 the logo.
    return PlaylistTitleSlideLayout("Title",
        { { QRectF(0, 0.4, 1, 0.3), Type::Title, "left" }, { QRectF(0, 0.2, 1, 0.2), Type::Subtitle, "left" },
            { QRectF(0.9, 0.85, 0.08, 0.08), Type::Logo, "right" } },
        std::move(style));
}

PlaylistTitleSlideData content(const QString& title, const QString& subtitle = "Subtitle")
{
    PlaylistTitleSlideData data;
    data.title = title;
    data.subtitle = subtitle;
    return data;
}

ShapeLayer* marginLayer(const Layer& root)
{
    // Looks at the root's direct children only and returns the first shape layer. The pointer is
    // borrowed from the tree and is good only as long as the root lives.
    for (const auto& sublayer : root.sublayers()) {
        if (auto* shape = dynamic_cast<ShapeLayer*>(sublayer.get()))
            return shape;
    }
    return nullptr;
}

void expectRect(const QRectF& actual, const QRectF& expected)
{
    // Frames come out of float percentages and double products, so they are compared with a small
    // tolerance instead of exactly.
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6);
}

} // namespace

TEST(PlaylistTitleSlideLayout, MarginsPlaceTheMarginAreaAndScaleTheElementsByItsWholeSize)
{
    struct Case {
        float left, right, top, bottom;
        QRectF margins;
        QRectF title;
    };
    // 10 % as a 32-bit float is slightly above 0.1: the area is 1535.99... wide, so elements scale by 1535.
    const double left = double(10.0f / 100.0f);
    const double bottom = double(5.0f / 100.0f);
    // First case: 25 % of 1920 puts the area at x 480 with width 960, and 12.5 % of 1080 puts it
    // at y 135 with height 810. The title then starts at 0.4 * 810 = 324 and is 0.3 * 810 = 243
    // high. Second case: the area is a little under 972 high, so the title scales by 971, giving
    // 0.4 * 971 = 388.4 and 0.3 * 971 = 291.3.
    const Case cases[] = {
        { 25, 25, 12.5, 12.5, QRectF(480, 135, 960, 810), QRectF(0, 324, 960, 243) },
        { 10, 10, 5, 5, QRectF(1920 * left, 1080 * bottom, 1920 * (1 - 2 * left), 1080 * (1 - 2 * bottom)),
            QRectF(0, 388.4, 1535, 291.3) },
    };
    for (const auto& entry : cases) {
        const auto layout = titleLayout(styleWithMargins(entry.left, entry.right, entry.top, entry.bottom));
        const auto root = layout.makeLayer(content("Match day"), false, false, QSizeF(1920, 1080));
        ASSERT_NE(marginLayer(*root), nullptr);
        expectRect(marginLayer(*root)->frame(), entry.margins);
        // The item's weak pointer was filled by makeLayer and holds only while root is alive. The
        // title's frame is relative to the margin area, which is why the expected y does not
        // include the bottom margin.
        auto title = std::dynamic_pointer_cast<TitleSlideTextLayer>(layout.items()[0].layer.lock());
        ASSERT_NE(title, nullptr);
        expectRect(title->outerFrame(), entry.title);
    }
    // Guards the reasoning behind 1535: were the width 1536 or more, the second case would expect
    // the wrong numbers.
    EXPECT_LT(1920 * (1 - 2 * left), 1536.0);
}

TEST(PlaylistTitleSlideLayout, TheLogoIsSizedByItsAspectAndPlacedInTheStylesCorner)
{
    struct Case {
        QSize picture;
        QString corner;
        QRectF fraction; // of the slide
    };
    // The square logo is 0.084375 * 1920 = 162 wide and 0.15 * 1080 = 162 high. The 4:1 picture
    // gets 432 by 108 and the 1:2 one 108 by 216, both true to their shape. The 10:1 picture stops
    // at a width of 0.3, so its box of 576 by 108 is narrower than its aspect asks for. The
    // unknown corner "middle" is treated as top right.
    const Case cases[] = {
        { QSize(100, 100), "topRight", QRectF(0.97 - 0.084375, 0.95 - 0.15, 0.084375, 0.15) },
        { QSize(400, 100), "bottomRight", QRectF(0.97 - 0.225, 0.05, 0.225, 0.1) },
        { QSize(1000, 100), "bottomLeft", QRectF(0.03, 0.05, 0.3, 0.1) },
        { QSize(50, 100), "topLeft", QRectF(0.03, 0.75, 0.05625, 0.2) },
        { QSize(100, 100), "middle", QRectF(0.97 - 0.084375, 0.95 - 0.15, 0.084375, 0.15) },
    };
    for (const auto& entry : cases) {
        auto style = styleWithMargins(5, 5, 5, 5);
        PlaylistTitleSlideStyle::setLogo(*style, filledPicture(entry.picture.width(), entry.picture.height()));
        style->logoPosition = entry.corner;
        const auto layout = titleLayout(style);
        const auto root = layout.makeLayer(content("A"), false, false, QSizeF(1920, 1080));
        const auto logo = layout.items()[2].layer.lock();
        ASSERT_NE(logo, nullptr) << entry.corner.toStdString();
        EXPECT_EQ(logo->zPosition, 99);
        expectRect(logo->frame(),
            QRectF(entry.fraction.x() * 1920, entry.fraction.y() * 1080, entry.fraction.width() * 1920,
                entry.fraction.height() * 1080));
    }
    // The numbers of the square logo in full.
    auto style = styleWithMargins(5, 5, 5, 5);
    PlaylistTitleSlideStyle::setLogo(*style, filledPicture(64, 64));
    const auto layout = titleLayout(style);
    const auto root = layout.makeLayer(content("A"), false, false, QSizeF(1920, 1080));
    // The right edge is 0.97 * 1920 = 1862.4 and the top 0.95 * 1080 = 1026; less 162 each, that
    // is 1700.4 and 864. A picture of 64 pixels gets the same box as one of 100, so only its
    // aspect counts.
    expectRect(layout.items()[2].layer.lock()->frame(), QRectF(1700.4, 864, 162, 162));
}

TEST(PlaylistTitleSlideLayout, EmptyTextsAndMissingPicturesLeaveTheirElementsOut)
{
    const auto layout = titleLayout(styleWithMargins(5, 5, 5, 5));
    const auto root = layout.makeLayer(content("", "Only the subtitle"), false, false, QSizeF(1920, 1080));
    ShapeLayer* margins = marginLayer(*root);
    ASSERT_NE(margins, nullptr);
    // The count must hold before the first sublayer is taken and cast below. An empty title gives
    // no layer at all, not an empty one.
    ASSERT_EQ(margins->sublayers().size(), 1u);
    EXPECT_EQ(static_cast<TitleSlideTextLayer*>(margins->sublayers()[0].get())->string, "Only the subtitle");
    // The item itself stays in the layout so that indexes do not shift; only its layer pointer is
    // empty.
    EXPECT_TRUE(layout.items()[0].layer.expired());
    EXPECT_TRUE(layout.items()[2].layer.expired()); // no logo in the style
    EXPECT_TRUE(margins->path.isEmpty()); // no outline unless asked

    // The second argument asks for the outline of the margin area; nothing else in the call
    // matters to these two checks.
    const auto outlined = layout.makeLayer(content(""), true, false, QSizeF(1920, 1080));
    EXPECT_FALSE(marginLayer(*outlined)->path.isEmpty());
    EXPECT_EQ(marginLayer(*outlined)->lineDashPattern, (std::vector<double> { 2, 2 }));
}

TEST(PlaylistTitleSlideLayout, TextsTakeTheStylesFontColoursAndSizeClass)
{
    auto style = styleWithMargins(0, 0, 0, 0);
    style->titleColor = QColor(Qt::green);
    // Without a text colour of its own the body falls back to white, as checked below.
    style->textColor.reset();
    style->textFontSize = "large";
    PlaylistTitleSlideLayout layout("Text vertical",
        { { QRectF(0, 0, 0.15, 1), Type::Title, "center", true }, { QRectF(0.17, 0, 0.83, 1), Type::Text, "left" } },
        style);
    PlaylistTitleSlideData data = content("Vertical");
    data.text = "Body";
    // Declared outside the loop because the items hold their layers weakly: the title examined
    // after the loop belongs to the last tree made, the one 192 wide.
    std::shared_ptr<Layer> root;
    // Body text scales with the slide: 64 at a width of 1920 and 6.4 at 192 are both a thirtieth
    // of the width. The smaller size is not rounded to a whole number, unlike the sizes fitted for
    // titles.
    for (const auto& [width, size] : { std::pair(1920.0, 64.0), std::pair(192.0, 6.4) }) {
        root = layout.makeLayer(data, false, false, QSizeF(width, width * 9 / 16));
        auto body = std::dynamic_pointer_cast<TitleSlideTextLayer>(layout.items()[1].layer.lock());
        ASSERT_NE(body, nullptr);
        EXPECT_NEAR(body->fontSize, size, 1e-9);
        EXPECT_TRUE(body->wrapped);
        EXPECT_EQ(body->foregroundColor, QColor(Qt::white));
        EXPECT_EQ(body->fontFamilyName, "SFPro-Thin");
    }
    auto title = std::dynamic_pointer_cast<TitleSlideTextLayer>(layout.items()[0].layer.lock());
    EXPECT_EQ(title->foregroundColor, QColor(Qt::green));
    EXPECT_EQ(title->alignment, Qt::AlignHCenter);
    // Turned a quarter: sideways text in a tall box.
    EXPECT_GT(title->outerFrame().height(), title->outerFrame().width());
    // The bounds are those of the text before the turn, so their long side is the width, while the
    // outer frame is the box as it stands on the slide.
    EXPECT_GT(title->bounds().width(), title->bounds().height());

    // The layout shares this style, so the change reaches the next makeLayer. An unknown size
    // class gives 48 and not the 64 of "large".
    style->textFontSize = "huge";
    root = layout.makeLayer(data, false, false, QSizeF(1920, 1080));
    EXPECT_NEAR(std::dynamic_pointer_cast<TitleSlideTextLayer>(layout.items()[1].layer.lock())->fontSize, 48, 1e-9);
}

TEST(TitleSlideTextLayer, TitlesTakeTheLargestWholeSizeThatFitsBetweenTheBounds)
{
    auto fitted = [](const QString& text, const QRectF& box) {
        // Font name, text and frame must all be set before fitText, which works from them and
        // leaves its result in fontSize.
        TitleSlideTextLayer layer;
        layer.fontFamilyName = "SFPro-Thin";
        layer.string = text;
        layer.setOuterFrame(box);
        layer.fitText();
        return layer.fontSize;
    };
    // With room to spare the search ends at its upper bound, 499.
    EXPECT_EQ(fitted("A", QRectF(0, 0, 100000, 100000)), 499);
    // At the lower bound the size is taken even though the text still does not fit: 4 is the
    // answer for a box 20 by 5.
    EXPECT_EQ(fitted("A title far too long for its box", QRectF(0, 0, 20, 5)), 4);
    const double grown = fitted("Title", QRectF(0, 0, 1500, 300));
    EXPECT_GT(grown, 100);
    // Here the height decides. The fitted size must stay strictly below 300 and the next whole
    // size must reach it; only the two checks together show that the result is the largest.
    const QFont font = TitleSlideTextLayer::fontNamed("SFPro-Thin", grown);
    EXPECT_LT(QFontMetricsF(font).size(Qt::TextSingleLine, "Title").height(), 300);
    EXPECT_GE(QFontMetricsF(TitleSlideTextLayer::fontNamed("SFPro-Thin", grown + 1))
                  .size(Qt::TextSingleLine, "Title")
                  .height(),
        300);
    // Shrunk to the largest size that fits, not one above it.
    const double shrunk = fitted("A long title of a match day", QRectF(0, 0, 600, 300));
    EXPECT_LT(shrunk, 100);
    EXPECT_LT(QFontMetricsF(TitleSlideTextLayer::fontNamed("SFPro-Thin", shrunk))
                  .size(Qt::TextSingleLine, "A long title of a match day")
                  .width(),
        600);
    EXPECT_GE(QFontMetricsF(TitleSlideTextLayer::fontNamed("SFPro-Thin", shrunk + 1))
                  .size(Qt::TextSingleLine, "A long title of a match day")
                  .width(),
        600);
    // The default name is drawn with its free stand-in; an unknown one with the system font.
    EXPECT_EQ(TitleSlideTextLayer::fontNamed("SFPro-Thin", 20).family(), "DejaVu Sans");
    EXPECT_EQ(TitleSlideTextLayer::fontNamed("No Such Font", 20).family(),
        QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
}

// The sizes tried one by one, up from the first or down from it, as titles were always fitted: the search that
// measures a few sizes must end at the same size and font.
std::pair<int, int> fittedOneByOne(const QString& family, const QString& text, const QSizeF& box)
{
    // Remembers the size measured last, which can differ from the size returned. The caller needs
    // both: one for the layer's fontSize, the other for its font.
    int last = 0;
    auto fits = [&](int size) {
        last = size;
        const QSizeF measured
            = QFontMetricsF(TitleSlideTextLayer::fontNamed(family, size)).size(Qt::TextSingleLine, text);
        // Both comparisons are strict, so a box of no size fits nothing, not even the empty title,
        // and the result is the smallest size.
        return measured.width() < box.width() && measured.height() < box.height();
    };
    int size = TitleSlideTextLayer::firstFitSize;
    if (!fits(size)) {
        do
            --size;
        while (!fits(size) && size > TitleSlideTextLayer::smallestFitSize);
        // Going down, the loop ends on the size it has just measured, so both numbers are the
        // same. It also ends at the smallest size whether or not that fits.
        return {size, last};
    }
    int measured = size;
    for (; measured <= TitleSlideTextLayer::largestFitSize; ++measured) {
        if (!fits(measured))
            break;
    }
    // Going up, the last size measured is one above the size returned. If 120 fits and 121 does
    // not, the pair is {120, 121}. If everything fits, the loop runs past the largest size and the
    // minimum brings it back, so the result is one below the largest, with the largest as the last
    // measured.
    return {std::min(measured, TitleSlideTextLayer::largestFitSize) - 1, last};
}

TEST(TitleSlideTextLayer, TheSearchPicksTheSizeAndFontOfTryingEverySize)
{
    const QStringList families{"SFPro-Thin", "DejaVu Serif"};
    const QStringList titles{"", "Title", "Match day 12: home against away", "iiiiiiii", "Ærø Ñúñez – Çağlar",
        "A long title of a match day with far more words than any box will hold"};
    // Together with the families and titles this makes 84 combinations. The boxes include an empty
    // one, a tall one where the width decides, flat ones where the height does for short titles,
    // and fractional sides.
    const QList<QSizeF> boxes{{0, 0}, {20, 5}, {600, 300}, {1920, 1080}, {300, 1500}, {1919.5, 140.25}, {853.3, 96}};
    for (const QString& family : families) {
        for (const QString& title : titles) {
            for (const QSizeF& box : boxes) {
                SCOPED_TRACE(QString("%1 / \"%2\" / %3 x %4").arg(family, title).arg(box.width()).arg(box.height())
                                 .toStdString());
                TitleSlideTextLayer layer;
                layer.fontFamilyName = family;
                layer.string = title;
                layer.setOuterFrame(QRectF(QPointF(0, 0), box));
                layer.fitText();
                const auto [size, fontSize] = fittedOneByOne(family, title, box);
                EXPECT_EQ(layer.fontSize, size);
                // The layer's font is the one measured last, so after growing it is one size above
                // fontSize. A faster search that keeps the two equal would fail here.
                EXPECT_EQ(layer.font, TitleSlideTextLayer::fontNamed(family, fontSize));
                // Bounds the work per fit, so that it cannot turn back into a walk through the
                // sizes, where a distant result costs one measurement for every size on the way.
                EXPECT_LE(layer.lastFitMeasurements(), 24);
            }
        }
    }
}

TEST(PlaylistTitleSlideLayout, ItsDictionaryKeepsElementsInOrderAndDropsThoseThatDoNotRead)
{
    auto style = styleWithMargins(7, 8, 9, 10);
    style->logoPosition = "bottomLeft";
    PlaylistTitleSlideLayout layout("Text vertical",
        { { QRectF(0, 0, 0.15, 1), Type::Title, "center", true }, { QRectF(0.17, 0, 0.83, 1), Type::Text, "right" },
            { QRectF(0.9, 0.85, 0.08, 0.08), Type::Logo, "right" } },
        style);
    QVariantMap dictionary = layout.dictionary(false);
    const QVariantList items = dictionary.value("items").toList();
    ASSERT_EQ(items.size(), 3);
    // The stored key is spelled "aligment", and the check after this one makes sure the other
    // spelling is not written as well. Renaming the key changes the file format.
    EXPECT_EQ(items[0].toMap().value("aligment"), "center");
    EXPECT_FALSE(items[0].toMap().contains("alignment"));
    // Through JSON, as a playlist file carries it.
    dictionary = QJsonDocument::fromVariant(dictionary).toVariant().toMap();
    const auto read = PlaylistTitleSlideLayout::initFromDictionary(dictionary, {});
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->name(), "Text vertical");
    ASSERT_EQ(read->items().size(), 3u);
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(read->items()[index].type, layout.items()[index].type);
        EXPECT_EQ(read->items()[index].rect, layout.items()[index].rect);
        EXPECT_EQ(read->items()[index].alignment, layout.items()[index].alignment);
        EXPECT_EQ(read->items()[index].vertical, layout.items()[index].vertical);
    }
    EXPECT_EQ(read->config()->marginTop, 9);
    EXPECT_EQ(read->config()->logoPosition, "bottomLeft");
    EXPECT_EQ(read->config()->id, 0); // a free style, not stored
    // A record from a writer that knows no corner gets none back, and its logo goes top right.
    QVariantMap withoutCorner = dictionary;
    // Maps taken out of a QVariant are copies, so the nested map is changed on its own and then
    // put back.
    QVariantMap config = withoutCorner.value("config").toMap();
    config.remove("logoPosition");
    withoutCorner["config"] = config;
    const auto cornerless = PlaylistTitleSlideLayout::initFromDictionary(withoutCorner, {});
    EXPECT_EQ(PlaylistTitleSlideStyle::logoCorner(*cornerless->config()), "topRight");
    EXPECT_FALSE(cornerless->dictionary(false).value("config").toMap().contains("logoPosition"));

    QVariantList mixed = dictionary.value("items").toList();
    QVariantMap refused = mixed[1].toMap();
    // An element whose type does not read is left out by itself; the layout still loads and the
    // others keep their order.
    refused["type"] = 1;
    mixed[1] = refused;
    QVariantMap noVertical = mixed[2].toMap();
    // A missing "vertical" is no reason to drop an element: it reads as false.
    noVertical.remove("vertical");
    mixed[2] = noVertical;
    QVariantMap withMixed = dictionary;
    withMixed["items"] = mixed;
    const auto dropped = PlaylistTitleSlideLayout::initFromDictionary(withMixed, {});
    ASSERT_NE(dropped, nullptr);
    ASSERT_EQ(dropped->items().size(), 2u);
    EXPECT_EQ(dropped->items()[0].type, Type::Title);
    // The logo was third and moves up to index 1 once the middle element is gone.
    EXPECT_EQ(dropped->items()[1].type, Type::Logo);
    EXPECT_FALSE(dropped->items()[1].vertical);

    // Unlike a single bad element, a missing top-level key makes the whole layout unreadable, and
    // the result is null.
    for (const char* key : { "items", "config", "name" }) {
        QVariantMap broken = dictionary;
        broken.remove(key);
        EXPECT_EQ(PlaylistTitleSlideLayout::initFromDictionary(broken, {}), nullptr) << key;
    }
    QVariantMap badConfig = dictionary;
    badConfig["config"] = "style";
    EXPECT_EQ(PlaylistTitleSlideLayout::initFromDictionary(badConfig, {}), nullptr);
}

TEST(PlaylistTitleSlideStyle, ItsDictionaryTakesOnlyWellFormedValues)
{
    PlaylistTitleSlideConfiguration style = PlaylistTitleSlideStyle::makeDefault();
    const QVariantMap written = PlaylistTitleSlideStyle::dictionary(style, false);
    for (const char* key : { "font", "textColor", "titleColor", "subtitleColor", "backgroundColor", "marginLeft",
             "marginRight", "marginTop", "marginBottom", "textFontSize" })
        EXPECT_TRUE(written.contains(key)) << key;
    EXPECT_FALSE(written.contains("backgroundImageMD5"));
    EXPECT_FALSE(written.contains("backgroundImage"));

    // Margins count only as a full set of four. With three of them the top margin keeps its
    // default; once the fourth is added they are read.
    QVariantMap threeMargins { { "marginTop", 20 }, { "marginBottom", 20 }, { "marginLeft", 20 } };
    EXPECT_EQ(PlaylistTitleSlideStyle::initFromDictionary(threeMargins, false, {}).marginTop, style.marginTop);
    threeMargins["marginRight"] = 20;
    EXPECT_EQ(PlaylistTitleSlideStyle::initFromDictionary(threeMargins, false, {}).marginRight, 20);

    struct ColorCase {
        QVariant value;
        std::optional<QColor> expected;
    };
    // The short form "#fff" is white, and eight digits end in the alpha: "FF000080" is red with
    // alpha 0x80 = 128. Five digits, an empty text and a number are refused.
    const ColorCase colors[] = { { "#fff", QColor(Qt::white) }, { "12345", std::nullopt }, { "", std::nullopt },
        { "FF000080", QColor(255, 0, 0, 128) }, { 7, std::nullopt } };
    for (const auto& entry : colors) {
        const auto read = PlaylistTitleSlideStyle::initFromDictionary({ { "titleColor", entry.value } }, false, {});
        // A refused colour leaves the default title colour in place instead of clearing it.
        EXPECT_EQ(read.titleColor, entry.expected.value_or(*style.titleColor)) << entry.value.toString().toStdString();
    }
    // Size classes are matched by case, so "Large" is unknown and the default "medium" stays.
    EXPECT_EQ(
        PlaylistTitleSlideStyle::initFromDictionary({ { "textFontSize", "Large" } }, false, {}).textFontSize, "medium");
    EXPECT_EQ(
        PlaylistTitleSlideStyle::initFromDictionary({ { "textFontSize", "large" } }, false, {}).textFontSize, "large");
    // An empty font name is taken as it is, where an empty colour is refused.
    EXPECT_EQ(PlaylistTitleSlideStyle::initFromDictionary({ { "font", "" } }, false, {}).font, "");
}

TEST(PlaylistTitleSlideStyle, PicturesTravelEmbeddedOrAsFilesNamedByTheirDigest)
{
    QTemporaryDir folder;
    PlaylistTitleSlideConfiguration style = PlaylistTitleSlideStyle::makeDefault();
    PlaylistTitleSlideStyle::setBackgroundImage(style, filledPicture(64, 36, Qt::blue));
    PlaylistTitleSlideStyle::setLogo(style, filledPicture(20, 20, Qt::green));

    const QVariantMap embedded = PlaylistTitleSlideStyle::dictionary(style, true);
    const auto fromEmbedded = PlaylistTitleSlideStyle::initFromDictionary(embedded, true, {});
    ASSERT_TRUE(PlaylistTitleSlideStyle::backgroundPicture(fromEmbedded));
    EXPECT_EQ(PlaylistTitleSlideStyle::backgroundPicture(fromEmbedded)->pixelColor(0, 0), QColor(Qt::blue));

    // With false the dictionary carries only the digests, so the reader needs a folder in which to
    // find the files.
    const QVariantMap named = PlaylistTitleSlideStyle::dictionary(style, false);
    const QString digest = named.value("backgroundImageMD5").toString();
    // An MD5 digest written in hexadecimal has 32 characters.
    ASSERT_EQ(digest.size(), 32);
    EXPECT_EQ(digest, *PlaylistTitleSlideStyle::backgroundImageMD5(fromEmbedded));
    // The file name must be the digest with ".png" for the read below to find it. The logo is not
    // written, which sets up the missing-file case.
    ASSERT_TRUE(writePNG(*PlaylistTitleSlideStyle::backgroundPicture(style), folder.filePath(digest + ".png")));
    const auto fromFiles = PlaylistTitleSlideStyle::initFromDictionary(named, false, folder.path());
    ASSERT_TRUE(PlaylistTitleSlideStyle::backgroundPicture(fromFiles));
    EXPECT_EQ(PlaylistTitleSlideStyle::backgroundImageMD5(fromFiles), digest);
    // The logo's file is missing: no logo, but its name is kept for the next write.
    EXPECT_FALSE(PlaylistTitleSlideStyle::logoPicture(fromFiles));
    EXPECT_EQ(PlaylistTitleSlideStyle::dictionary(fromFiles, false).value("logoMD5"), named.value("logoMD5"));

    // Only a digest names a file: a path is not followed.
    QDir(folder.path()).mkdir("inner");
    // This file really exists one level above "inner", so "../picture" would lead to a readable
    // picture if the path were followed. Without it the check would pass simply because nothing
    // was there.
    ASSERT_TRUE(writePNG(filledPicture(8, 8), folder.filePath("picture.png")));
    const auto escaped = PlaylistTitleSlideStyle::initFromDictionary(
        { { "backgroundImageMD5", "../picture" } }, false, folder.filePath("inner"));
    EXPECT_TRUE(escaped.backgroundImage.isEmpty());
    // The refused name is not kept either, in contrast to the digest of a missing file, which is
    // written again.
    EXPECT_FALSE(PlaylistTitleSlideStyle::dictionary(escaped, false).contains("backgroundImageMD5"));

    // A picture beyond the size bound, or bytes that are no picture, are no picture.
    EXPECT_FALSE(PlaylistTitleSlideStyle::decodePicture(*pngData(filledPicture(20000, 1))));
    EXPECT_FALSE(PlaylistTitleSlideStyle::decodePicture("not a picture"));
    const auto garbage = PlaylistTitleSlideStyle::initFromDictionary({ { "logo", "bm90IGEgcGljdHVyZQ==" } }, true, {});
    EXPECT_TRUE(garbage.logo.isEmpty());
}

TEST(PlaylistTitleSlideLayout, RendersFullPicturesAndThumbnailsAndCachesThumbnails)
{
    auto style = styleWithMargins(5, 5, 5, 5);
    style->backgroundColor = QColor(Qt::darkBlue);
    PlaylistTitleSlideStyle::setBackgroundImage(*style, filledPicture(400, 400, Qt::red));
    const auto layout = titleLayout(style);
    const auto full = layout.renderImage(content("Title"), false);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), QSize(1920, 1080));
    EXPECT_EQ(full->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(full->pixelColor(960, 540), QColor(Qt::red)); // the square picture, centred
    // Even scaled to the full height of 1080, the square would cover only x 420 to 1500, so column
    // 960 lies on it and column 100 beside it.
    EXPECT_EQ(full->pixelColor(100, 540), QColor(Qt::darkBlue)); // beside it, the background colour
    const auto thumbnail = layout.renderImage(content("Title"), true);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), QSize(192, 108));
    // Drawing the thumbnail leaves a reduced background in the style's own cache, although the
    // layout is const.
    EXPECT_TRUE(style->cache.previewBackgroundImage.has_value());

    // The counter is static and other renders have already raised it, so only the difference from
    // here on is compared. Two requests with equal content must add one render.
    const int before = PlaylistTitleSlideLayout::renderCount();
    const auto first = layout.cachedThumbnail(content("Cached"));
    const auto again = layout.cachedThumbnail(content("Cached"));
    EXPECT_EQ(PlaylistTitleSlideLayout::renderCount(), before + 1);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->size(), QSize(192, 108));
    // The content is unchanged, so only the style can tell the cached picture apart from the one
    // wanted now.
    style->titleColor = QColor(Qt::yellow); // a style edit shows at once
    layout.cachedThumbnail(content("Cached"));
    EXPECT_EQ(PlaylistTitleSlideLayout::renderCount(), before + 2);
}

namespace {

// The first and last columns of `picture` in which the rows `top` to `bottom` hold ink brighter than the background.
std::pair<int, int> inkedColumns(const QImage& picture, int top, int bottom)
{
    // Both stay -1 when no ink is found, which callers must check before using them as columns.
    int first = -1;
    int last = -1;
    for (int x = 0; x < picture.width(); ++x) {
        // The rows are clamped to the picture, so a range reaching past it reads no pixel outside;
        // `bottom` itself is not included.
        for (int y = std::max(0, top); y < std::min(picture.height(), bottom); ++y) {
            // On a scale of 0 to 255 this passes over the faint fringe of smoothed glyphs, which
            // would widen the result.
            if (qGray(picture.pixel(x, y)) > 96) {
                if (first < 0)
                    first = x;
                // Overwritten by each later column with ink, while `first` is set once. One bright
                // pixel settles a column, so the scan then moves on.
                last = x;
                break;
            }
        }
    }
    return { first, last };
}

} // namespace

TEST(TitleSlideTextLayer, AShortTitleShowsWholeAgainstTheEdgeItsAlignmentNames)
{
    for (const char* alignment : { "left", "right" }) {
        auto style = styleWithMargins(5, 5, 5, 5);
        style->backgroundColor = QColor(Qt::black);
        style->titleColor = QColor(Qt::white);
        PlaylistTitleSlideLayout layout("Title", { { QRectF(0.1, 0.4, 0.8, 0.3), Type::Title, alignment } }, style);
        for (const double width : { 192.0, 920.0, 1920.0 }) {
            SCOPED_TRACE(std::string(alignment) + " at " + std::to_string(int(width)));
            const QSizeF size(width, width * 9 / 16);
            // The third argument is true only for the 192 wide pass, the width of a thumbnail. The
            // empty subtitle makes the title the only text on the slide.
            const auto root = layout.makeLayer(content("Match 28 Dec", ""), false, width < 200, size);
            auto title = std::dynamic_pointer_cast<TitleSlideTextLayer>(layout.items()[0].layer.lock());
            ASSERT_NE(title, nullptr);
            // The largest size that fits, and drawn at it without an ellipsis.
            const QSizeF box = title->outerFrame().size();
            const auto measure = [&](double points) {
                return QFontMetricsF(TitleSlideTextLayer::fontNamed("SFPro-Thin", points))
                    .size(Qt::TextSingleLine, "Match 28 Dec");
            };
            EXPECT_LT(measure(title->fontSize).width(), box.width());
            EXPECT_LT(measure(title->fontSize).height(), box.height());
            // One point more must touch the box in at least one direction; which one depends on
            // the font, so either is accepted.
            const QSizeF above = measure(title->fontSize + 1);
            EXPECT_TRUE(above.width() >= box.width() || above.height() >= box.height());
            // elidedText gives the text back unchanged only if it fits the width, here that of the
            // layer's own bounds in which the title is drawn.
            EXPECT_EQ(QFontMetricsF(TitleSlideTextLayer::fontNamed("SFPro-Thin", title->fontSize))
                          .elidedText("Match 28 Dec", Qt::ElideRight, title->bounds().width()),
                "Match 28 Dec")
                << "no ellipsis";

            QImage picture(size.toSize(), QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::black);
            QPainter painter(&picture);
            LayerRenderer::render(painter, *root, 0, size.height());
            painter.end();
            // The title's frame is relative to the margin area, so it is moved by that layer's
            // corner to slide coordinates. Only its left and right edges are used below.
            const QRectF frame = title->outerFrame().translated(title->superlayer()->frame().topLeft());
            // White text on black is the only ink, so all rows can be searched.
            const auto [first, last] = inkedColumns(picture, 0, picture.height());
            ASSERT_GE(first, 0) << "the title is drawn";
            // Two pixels of tolerance leave room for the blank a glyph carries at its side and for
            // smoothing. `last` is the index of a column, so the right edge of the ink lies at
            // last + 1.
            if (QLatin1String(alignment) == QLatin1String("left"))
                EXPECT_NEAR(first, frame.left(), 2);
            else
                EXPECT_NEAR(last + 1, frame.right(), 2);
        }
    }
}
