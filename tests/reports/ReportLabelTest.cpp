// What labels, images and variable selectors store and show: the label keys, the display text, the value
// formatter, the result of the end points, the image's picture and tint, and the selector's offered values.

#include "reports/Report.h"
#include "reports/ReportItemImage.h"
#include "reports/ReportItemVariableSelector.h"
#include "reports/ReportTimeline.h"
#include "reports/ReportValueFormatter.h"
#include "scheme/HighlightVariable.h"
#include "services/Appearance.h"
#include "services/ColorExtensions.h"
#include "tests/common/TestSupport.h"
#include "tests/reports/ReportGraphSupport.h"
#include "tests/reports/ReportTestSupport.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The base keys go in after the caller's own, so a test cannot override them. Type 0 reads as a
// label, 2 as an image and 3 as a variable selector.
QJsonObject labelDictionary(QJsonObject keys, int type = 0)
{
    keys.insert("type", type);
    keys.insert("x", 0);
    keys.insert("y", 0);
    keys.insert("width", 100);
    keys.insert("height", 30);
    return keys;
}

// The Count filter makes the formatter write a plain number, so 6 shows as "6" and not as a time.
// The score ranks the results of a group, the lowest winning.
std::shared_ptr<VPResultData> resultData(double value, double score = 0)
{
    auto data = std::make_shared<VPResultData>();
    data->value = value;
    data->filter = VPEndPointFilterType::Count;
    data->conditionalScore = score;
    return data;
}

// One end-point group of the kind holding the results in order.
VPEndPointResults endPoints(VPEndPointType type, std::vector<std::shared_ptr<VPResultData>> data)
{
    auto group = std::make_shared<VPEndPointResult>(type, nullptr);
    group->data = std::move(data);
    return { group };
}

// Restores the skin a test changed.
struct SkinScope {
    SkinScope() = default;
    // Runs on each way out of the test, also when a failed ASSERT returns early, so a skin applied
    // here does not leak into later tests.
    ~SkinScope() { Appearance::shared().applySkin(Appearance::textOf(saved)); }
    SkinScope(const SkinScope&) = delete;
    SkinScope& operator=(const SkinScope&) = delete;
    // Read when the scope is constructed, so the scope has to be declared before the test's first
    // applySkin; otherwise it would save the test's skin instead of the earlier one.
    Appearance::Skin saved = Appearance::shared().skin();
};

} // namespace

// Bad values of the style keys fall back to None, FillStroke, center or 12, and the label is still
// read, so one damaged value does not cost the whole item.
TEST(ReportItemLabel, StoredKeysFallBackToTheirDefaults)
{
    // A new label takes its text and shape colour from results; a stored one without the keys does not.
    const auto fresh = ReportItemLabel::create(ReportItemShapeType::None);
    EXPECT_TRUE(fresh->stringValueResult());
    EXPECT_TRUE(fresh->backgroundColorResult());
    const auto read = ReportItemLabel::fromDictionary(labelDictionary({}));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->stringValueResult());
    EXPECT_FALSE(read->backgroundColorResult());

    struct Case {
        const char* what;
        QJsonObject keys;
        ReportItemShapeType shape;
        ReportItemDrawStyle drawStyle;
        TextContextAlignment alignment;
        qint32 fontSize;
    };
    // Fills in the fallback values as the expectation, so a bad case names just its broken keys;
    // the valid row spells out its own values to show that the keys are read at all.
    const auto defaults = [](const char* what, QJsonObject keys) {
        return Case { what, std::move(keys), ReportItemShapeType::None, ReportItemDrawStyle::FillStroke,
            TextContextAlignment::center, 12 };
    };
    // 4294967296 is 2^32, which cut down to 32 bits would become 0 rather than the default 12. The
    // text "2" is refused although it spells a valid draw style.
    const std::vector<Case> cases {
        defaults("an unknown shape", { { "shape", "Hexagon" } }),
        defaults("a draw style beyond 3", { { "drawStyle", 7 } }),
        defaults("an alignment beyond 8", { { "alignment", 9 } }),
        defaults("a fractional font size", { { "fontSize", 12.5 } }),
        defaults("a font size beyond 32 bits", { { "fontSize", 4294967296.0 } }),
        defaults("texts for numbers", { { "drawStyle", "2" }, { "alignment", "0" } }),
        { "valid values", { { "shape", "Triangle left" }, { "drawStyle", 3 }, { "alignment", 8 }, { "fontSize", 30 } },
            ReportItemShapeType::TriangleLeft, ReportItemDrawStyle::Stroke, static_cast<TextContextAlignment>(8), 30 },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        const auto label = ReportItemLabel::fromDictionary(labelDictionary(one.keys));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->shape(), one.shape);
        EXPECT_EQ(label->drawStyle(), one.drawStyle);
        EXPECT_EQ(label->alignment(), one.alignment);
        EXPECT_EQ(label->fontSize(), one.fontSize);
    }

    EXPECT_EQ(
        reportItemShapeTypeFromLocalizedName(localizedName(ReportItemShapeType::Oval)), ReportItemShapeType::Oval);
    EXPECT_EQ(
        reportItemShapeTypeFromLocalizedName(localizedName(ReportItemShapeType::None)), ReportItemShapeType::None);
    EXPECT_EQ(reportItemShapeTypeFromLocalizedName("Hexagon"), ReportItemShapeType::None);
}

// The hex text carries no alpha: the background's opacity travels in a key of its own, while the
// text colour has no such key and comes back opaque after being written and read.
TEST(ReportItemLabel, ColoursKeepTheirOpacityOnlyForTheBackground)
{
    const auto label = ReportItemLabel::fromDictionary(labelDictionary(
        { { "backgroundColor", "00FF00" }, { "backgroundOpacity", 0.25 }, { "textColor", "FF000080" } }));
    ASSERT_TRUE(label);
    EXPECT_EQ(hexString(label->backgroundColor()), "00FF00");
    // QColor keeps alpha in 16 bits, so 0.25 becomes 16384 / 65535, about 0.250004; hence the
    // tolerance.
    EXPECT_NEAR(label->backgroundColor().alphaF(), 0.25, 1e-4);
    label->setTextColor(QColor::fromRgbF(1, 0, 0, 0.5));
    const QJsonObject written = label->dictionary();
    EXPECT_EQ(written.value("backgroundColor").toString(), "00FF00");
    // Compared exactly: the dictionary must give back 0.25 and not the colour's rounded alpha, or
    // a report would change merely by being read and saved.
    EXPECT_EQ(written.value("backgroundOpacity").toDouble(), 0.25);
    EXPECT_EQ(written.value("textColor").toString(), "FF0000");
    const auto again = ReportItemLabel::fromDictionary(written);
    EXPECT_EQ(again->textColor().alphaF(), 1.0f);
    EXPECT_EQ(again->dictionary().value("backgroundOpacity").toDouble(), 0.25);

    // An unreadable background keeps the default and its opacity.
    const auto unreadable = ReportItemLabel::fromDictionary(
        labelDictionary({ { "backgroundColor", "green" }, { "backgroundOpacity", 0.25 } }));
    EXPECT_EQ(unreadable->backgroundColor().alphaF(), 1.0f);
}

TEST(ReportItemLabel, DisplayTextReplacesVariableReferencesExactly)
{
    const auto label = emptyLabel();
    // The label looks its variables up in the report it belongs to, so it is put into one before
    // any text is replaced.
    const auto report = reportWith({ label });
    EXPECT_FALSE(label->displayText()) << "empty text";
    label->setStringValue("Goals [Team] [team] [Away]");
    report->setVariable("Team", QStringLiteral("Home"));
    // Without a value the variable is known to the report, but its reference stays in the text,
    // brackets included; [team] stays too because names are matched with their case.
    report->setVariable("Away", std::nullopt);
    EXPECT_EQ(label->displayText(), "Goals Home [team] [Away]");
}

TEST(ReportValueFormatter, TheFilterBendsTheChosenForm)
{
    using T = ReportValueFormatterType;
    using F = VPEndPointFilterType;
    struct Case {
        T chosen;
        // Empty means no filter, which is a case of its own and not the same as Count: Percentage
        // stays under Count but not here.
        std::optional<F> filter;
        T effective;
    };
    // Under Count a time form turns into Number, a duration turns Number into hours, minutes and
    // seconds, and a percentage filter turns Minutes into Percentage. WholeNumber is kept in each
    // row that has it. Without a filter Percentage falls back to the time form.
    const std::vector<Case> cases {
        { T::HoursMinutesSeconds, F::Count, T::Number },
        { T::WholeNumber, F::Count, T::WholeNumber },
        { T::Percentage, F::Count, T::Percentage },
        { T::Number, F::Duration, T::HoursMinutesSeconds },
        { T::Seconds, F::HighlightDuration, T::Seconds },
        { T::Minutes, F::CountPercentage, T::Percentage },
        { T::WholeNumber, F::DurationPercentage, T::WholeNumber },
        { T::Percentage, std::nullopt, T::HoursMinutesSeconds },
        { T::MinutesSeconds, std::nullopt, T::MinutesSeconds },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(static_cast<int>(one.chosen));
        EXPECT_EQ(ReportValueFormatter(one.chosen, one.filter).type(), one.effective);
    }
}

TEST(ReportValueFormatter, WritesEachForm)
{
    using T = ReportValueFormatterType;
    using F = VPEndPointFilterType;
    struct Case {
        T form;
        std::optional<F> filter;
        double value;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Number writes 3 bare, but 2.001 is not whole and shows as 2.0 after rounding. Clock forms
    // without milliseconds cut the fraction, and -75 loses its sign: 3725.9 is 1 h, 2 min and 5 s,
    // or 62:05 when minutes are not carried into hours. Hours divides, 5400 / 3600 = 1.5, while
    // Seconds rounds to a whole second first, so 12.5 gives 13.0. WholeNumber rounds too and takes
    // its percent sign from the filter.
    const std::vector<Case> cases {
        { T::Number, F::Count, 3, "3" },
        { T::Number, F::Count, 7, "7" },
        { T::Number, F::Count, 2.333, "2.33" },
        { T::Number, F::Count, 2.345, "2.35" },
        { T::Number, F::Count, 0.5, "0.5" },
        { T::Number, F::Count, 2.001, "2.0" },
        { T::Number, F::Count, -2.5, "-2.5" },
        { T::HoursMinutesSeconds, F::Duration, 3725.9, "01:02:05" },
        { T::HoursMinutesSecondsMilliseconds, F::Duration, 3725.5, "01:02:05.500" },
        { T::MinutesSeconds, F::Duration, 3725.9, "62:05" },
        { T::MinutesSeconds, F::Duration, -75, "01:15" },
        { T::MinutesSeconds, F::Duration, 7200, "120:00" },
        { T::MinutesSecondsMilliseconds, F::Duration, 75.25, "01:15.250" },
        { T::Hours, F::Duration, 5400, "1.5" },
        { T::Hours, F::Duration, 3600, "1.0" },
        { T::Minutes, F::Duration, 90, "1.5" },
        { T::Seconds, F::Duration, 12.4, "12.0" },
        { T::Seconds, F::Duration, 12.5, "13.0" },
        { T::Percentage, F::CountPercentage, 100.0 / 3, "33.33%" },
        { T::Percentage, F::Count, 12, "12%" },
        { T::WholeNumber, F::CountPercentage, 33.5, "34%" },
        { T::WholeNumber, F::Count, 33.5, "34" },
        { T::Number, F::Count, nan, "??" },
        { T::Seconds, F::Duration, infinity, "??" },
        { T::HoursMinutesSeconds, F::Duration, -infinity, "??" },
        // Beyond the integer range nothing is converted.
        { T::Number, F::Count, 1e300, "??" },
        { T::HoursMinutesSeconds, F::Duration, 1e300, "??" },
        { T::WholeNumber, F::Count, -1e19, "??" },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.value);
        SCOPED_TRACE(static_cast<int>(one.form));
        EXPECT_EQ(ReportValueFormatter(one.form, one.filter).string(one.value), one.text);
    }
}

TEST(ReportItemLabel, TextComesFromARealGraphWhereTheLabelTakesIt)
{
    auto timeline = Timeline::create(nullptr);
    addRow(*timeline, "Goal", spaced(7));
    addRow(*timeline, "Corner", spaced(2, 300));
    struct Case {
        const char* what;
        const char* row;
        const char* filter;
        bool stringValueResult;
        const char* text;
    };
    const std::vector<Case> cases {
        { "a count", "Goal", "Count", true, "7" },
        { "a name", "Corner", "Highlight name", true, "Corner" },
        { "the label's own text", "Goal", "Count", false, "" },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        const auto item = emptyLabel();
        // The chain runs from the timeline over the highlights of one row to an end point, which
        // measures them with the case's filter.
        const auto start = addBlock(item, VPType::Timeline);
        const auto rows = addBlock(item, VPType::Highlights, named(one.row));
        const auto end = addBlock(item, VPType::EndPoint, measuring(one.filter));
        link(start, rows);
        link(rows, end);
        item->setStringValueResult(one.stringValueResult);
        const auto report = reportWith({ item });
        report->setTimeline(ReportTimeline::withTimeline(timeline));
        EXPECT_EQ(item->computeResult().value, one.stringValueResult ? "?" : "") << "before the results";
        EXPECT_FALSE(item->lastResult());
        item->generateResult();
        // The data need not be there when generateResult returns, so the test polls for it;
        // reading the text earlier could still give the placeholder "?".
        ASSERT_TRUE(waitUntil([&] { return item->vpEndPointData().has_value(); }));
        EXPECT_EQ(item->computeResult().value, one.text);
        // The highlights behind the value, whatever the label shows.
        const auto highlights = item->currentResult();
        ASSERT_TRUE(highlights);
        EXPECT_EQ(highlights->size(), std::string(one.row) == "Goal" ? 7u : 2u);
        report->tearDown();
    }
}

TEST(ReportItemLabel, TheLowestScoreWinsAndOpacityAppliesToTheChosenColour)
{
    const QColor own = QColor(Qt::blue);
    const QColor red = QColor(Qt::red);
    const auto label = emptyLabel();
    label->setShape(ReportItemShapeType::Rect);
    label->setBackgroundColor(own);
    label->setTextColor(QColor(Qt::darkGreen));

    // Score 1 beats score 2 although it comes second in the group, so 6 is shown; with equal
    // scores the order in the group decides and 5 is shown.
    label->setVpEndPointData(endPoints(VPEndPointType::Default, { resultData(5, 2), resultData(6, 1) }));
    EXPECT_EQ(label->computeResult().value, "6");
    label->setVpEndPointData(endPoints(VPEndPointType::Default, { resultData(5, 1), resultData(6, 1) }));
    EXPECT_EQ(label->computeResult().value, "5") << "the first of equal scores";

    // The result carries a colour and an opacity, which the label handles separately: the flag
    // below decides whose colour is used, but the 0.5 is applied to either one.
    auto background = resultData(0);
    background->color = red;
    background->opacity = 0.5;
    struct Case {
        const char* what;
        bool takesResult;
        QColor colour;
    };
    for (const Case& one : { Case { "the result's colour", true, red }, Case { "the label's own", false, own } }) {
        SCOPED_TRACE(one.what);
        label->setBackgroundColorResult(one.takesResult);
        label->setVpEndPointData(endPoints(VPEndPointType::Background, { background }));
        const ReportItemResult result = label->computeResult();
        ASSERT_TRUE(result.backgroundColor);
        EXPECT_EQ(hexString(*result.backgroundColor), hexString(one.colour));
        EXPECT_NEAR(result.backgroundColor->alphaF(), 0.5, 1e-4);
        EXPECT_EQ(result.imageOpacity, 0.5);
    }

    auto text = resultData(3);
    text->color = red;
    text->opacity = 0.5;
    // The Default end point concerns the text. This label does not take the result's text colour,
    // but its own dark green still gets the result's opacity.
    label->setVpEndPointData(endPoints(VPEndPointType::Default, { text }));
    const ReportItemResult result = label->computeResult();
    EXPECT_EQ(hexString(*result.textColor), hexString(QColor(Qt::darkGreen))) << "the label does not take it";
    EXPECT_NEAR(result.textColor->alphaF(), 0.5, 1e-4);

    // Empty groups leave the label's own values, yet there is a result.
    label->setVpEndPointData(endPoints(VPEndPointType::Default, {}));
    EXPECT_EQ(label->computeResult().value, "?");
    EXPECT_TRUE(label->lastResult());
    label->setVpEndPointData(std::nullopt);
    // Called for its effect and not for its return value: the checks below read what the label
    // holds after a computation without end-point data.
    label->computeResult();
    EXPECT_FALSE(label->lastResult());
    EXPECT_FALSE(label->currentResult());
}

TEST(ReportItemLabel, PureBlackOrWhiteTextTurnsReadableAndIsStored)
{
    SkinScope skin;
    const QColor darkGrey = QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);
    struct Case {
        const char* what;
        const char* skin;
        ReportItemShapeType shape;
        QColor background;
        QColor text;
        const char* shown;
    };
    // With shape None the skin decides and the background colour is ignored: white turns black on
    // the light skin although the background is dark grey. With a shape its background decides,
    // against what the skin alone would give: white stays on dark grey and turns black on yellow.
    // A colour one step off white is left as it is.
    const std::vector<Case> cases {
        { "black on the dark skin", "Dark", ReportItemShapeType::None, darkGrey, Qt::black, "FFFFFF" },
        { "white on the light skin", "Light", ReportItemShapeType::None, darkGrey, Qt::white, "000000" },
        { "white on a dark shape", "Light", ReportItemShapeType::Oval, darkGrey, Qt::white, "FFFFFF" },
        { "white on a yellow shape", "Dark", ReportItemShapeType::Oval, Qt::yellow, Qt::white, "000000" },
        { "not quite white", "Dark", ReportItemShapeType::Oval, Qt::yellow, QColor(255, 255, 254), "FFFFFE" },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        Appearance::shared().applySkin(one.skin);
        const auto label = emptyLabel();
        label->setShape(one.shape);
        label->setBackgroundColor(one.background);
        label->setTextColor(one.text);
        // computeResult puts the readable colour into the label itself, so it has to run before
        // the dictionary is read below, which would otherwise still hold the colour that was set.
        EXPECT_EQ(hexString(*label->computeResult().textColor), one.shown);
        EXPECT_EQ(label->dictionary().value("textColor").toString(), one.shown);
    }
}

TEST(ReportItemLabel, TheContrastColourMarksOnlyADesignedReportChanged)
{
    SkinScope skin;
    Appearance::shared().applySkin("Dark");
    ReportDocument document;
    struct Case {
        const char* what;
        bool readOnly;
        bool edited;
    };
    for (const Case& one : { Case { "designed", false, true }, Case { "read-only", true, false } }) {
        SCOPED_TRACE(one.what);
        // One document serves both passes, so its change state is cleared at the start of each; a
        // mark left by the designed pass would make the read-only pass fail.
        document.updateChangeCount(Document::ChangeType::changeCleared);
        const auto label = emptyLabel();
        // Appending comes after the clear and before the report turns read-only, and the second
        // pass still expects an unedited document, so appending by itself must not mark it.
        document.report()->appendItem(label);
        document.report()->setReadOnly(one.readOnly);
        const qint64 counter = document.report()->changeCounter();
        label->setTextColor(Qt::black);
        label->computeResult();
        EXPECT_EQ(label->textColor(), QColor(Qt::white));
        EXPECT_EQ(document.isDocumentEdited(), one.edited);
        EXPECT_EQ(document.report()->changeCounter(), counter);
    }
    const auto alone = emptyLabel();
    const auto report = reportWith({ alone });
    const qint64 counter = report->changeCounter();
    alone->setTextColor(Qt::black);
    alone->computeResult();
    EXPECT_EQ(report->changeCounter(), counter);
}

TEST(ReportItemImage, StoredPicturesAreStrictBase64AndComeBackAsPNG)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "jpeg").write(picture));
    struct Case {
        const char* what;
        QJsonValue stored;
        bool hasPicture;
    };
    const QString jpegText = QString::fromLatin1(jpeg.toBase64());
    // QByteArray's default Base64 decoding skips foreign characters, so a line break would pass
    // unnoticed; here it makes the text unreadable. Each bad value costs just the picture: the
    // item itself is still read.
    const std::vector<Case> cases {
        { "a JPEG", jpegText, true },
        { "Base64 with a line break", jpegText.left(8) + "\n" + jpegText.mid(8), false },
        { "no Base64", "not base64!", false },
        { "no picture", QString::fromLatin1(QByteArray("plain text").toBase64()), false },
        { "empty", "", false },
        { "a number", 3, false },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        const auto item = ReportItemImage::fromDictionary(labelDictionary({ { "backgroundImage", one.stored } }, 2));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->image().has_value(), one.hasPicture);
        // Whatever came in is encoded anew as PNG, so the JPEG's stored text changes on the first
        // save; without a picture the unreadable text is not written back.
        const QString written = item->dictionary().value("backgroundImage").toString();
        if (one.hasPicture)
            EXPECT_TRUE(QByteArray::fromBase64(written.toLatin1()).startsWith("\x89PNG"));
        else
            EXPECT_EQ(written, "");
    }
}

TEST(ReportItemImage, TheTintIsMadeOncePerColourAndEndsWithANewPicture)
{
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    const auto item = ReportItemImage::create();
    item->setImage(picture);
    auto red = resultData(0);
    red->color = QColor(Qt::red);
    item->setVpEndPointData(endPoints(VPEndPointType::Background, { red }));

    const ReportItemResult first = item->computeResult();
    ASSERT_TRUE(first.image);
    EXPECT_EQ(first.image->pixelColor(0, 0), QColor(Qt::red));
    // The cache key identifies an image's pixel data, so an equal key below proves that the tint
    // was handed out again and not painted anew.
    const qint64 tint = item->tintedImage()->cacheKey();
    EXPECT_EQ(item->computeResult().image->cacheKey(), tint) << "the same colour tints once";

    // Without a colour the last tint stays.
    item->setVpEndPointData(endPoints(VPEndPointType::Background, { resultData(0) }));
    // Result colours are switched off and the result above has none, so nothing asks for a new
    // tint; the red one is still shown instead of the plain picture.
    item->setBackgroundColorResult(false);
    EXPECT_EQ(item->computeResult().image->cacheKey(), tint);

    QImage next(2, 2, QImage::Format_ARGB32);
    next.fill(Qt::white);
    item->setImage(next);
    EXPECT_FALSE(item->tintedColor());
    EXPECT_EQ(item->computeResult().image->pixelColor(0, 0), QColor(Qt::white));
    item->setBackgroundColorResult(true);
    // The same red as before: if the old colour were remembered, the 4 by 3 tint of the first
    // picture would come back here instead of a 2 by 2 one.
    item->setVpEndPointData(endPoints(VPEndPointType::Background, { red }));
    const ReportItemResult again = item->computeResult();
    EXPECT_EQ(again.image->size(), QSize(2, 2));
    EXPECT_EQ(again.image->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(ReportItemImage::create()->computeResult().value, "?") << "no text yet";
}

TEST(ReportItemVariableSelector, OffersCustomHighlightAndEventValuesInOrder)
{
    const auto selector = ReportItemVariableSelector::create();
    selector->setCustomValues({ "A", "B" });
    selector->setHighlightValues({ "Goal", "A" });
    selector->setEventValues({ "Pass" });
    EXPECT_EQ(selector->numberOfOfferedValues(), 0) << "every flag off";
    EXPECT_FALSE(selector->offeredValue(0));

    selector->setShowCustomValues(true);
    selector->setShowHighlightValues(true);
    // The order is custom, highlight, event, and duplicates between the lists are kept: "A" stands
    // at 0 and 3, and its index is the first of the two.
    EXPECT_EQ(selector->offeredValues(), (QStringList { "A", "B", "Goal", "A" }));
    EXPECT_EQ(selector->indexOfOfferedValue("A"), 0);
    EXPECT_EQ(selector->indexOfOfferedValue("a"), -1);
    selector->setShowEventValues(true);
    EXPECT_EQ(selector->offeredValue(4), "Pass");
    EXPECT_FALSE(selector->offeredValue(-1));
    EXPECT_FALSE(selector->offeredValue(selector->numberOfOfferedValues()));
}

TEST(ReportItemVariableSelector, ALoadedSelectorTakesTheMultiProjectValueFirst)
{
    QJsonObject items;
    items.insert("0", labelDictionary({ { "variableName", "Team" }, { "variableTestValue", "Home" } }, 3));
    items.insert("1", labelDictionary({ { "variableName", "Half" }, { "variableTestValue", "First" } }, 3));
    const auto report = Report::create(nullptr);
    // Set before load, because the loaded selectors take these values: Team gets Away over its
    // test value Home, and Half, which has no global value, gets First.
    report->setGlobalVariables(
        std::make_shared<QHash<QString, QString>>(QHash<QString, QString> { { "Team", "Away" } }));
    ASSERT_TRUE(report->load({ { "items", items } }));
    ASSERT_EQ(report->variables().size(), 2u);
    EXPECT_EQ(report->variables()[0]->replacementName(), "Away");
    EXPECT_EQ(report->variables()[1]->replacementName(), "First");
}
