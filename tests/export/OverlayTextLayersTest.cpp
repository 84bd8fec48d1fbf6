/*
 * Builds exporters over small made-up highlights and checks the layers of the animation tool that
 * each one creates. Preferences go into a store owned by the running test, OverlaySettings and the
 * exporter take their values from there, and the tool's root layer shows the result: six fixed
 * sublayers first, then the text boxes. Because of this, a test writes its preferences before it
 * makes the exporter, and sets the exporter's options before it asks for the tool. A null tool is
 * a valid answer and means that there is nothing to draw.
 */
#include "export/AngleLayoutPlayerItem.h"
#include "export/OverlaySettings.h"
#include "export/VideoExporter.h"
#include "media/Composition.h"
#include "media/MediaTime.h"
#include "media/VideoComposition.h"
#include "media/VideoCompositionCoreAnimationTool.h"
#include "platform/BasicAnimation.h"
#include "platform/ImageLayer.h"
#include "platform/Layer.h"
#include "platform/TextLayer.h"
#include "platform/UserDefaults.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistTitleSlideData.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "services/CoreDataController.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QTemporaryDir>

namespace {

using OverlayKeys = PreferenceIdentifier::Overlay;

// The boxes of a tree: every sublayer of the root above the six fixed layers.
std::vector<std::shared_ptr<Layer>> overlayBoxesOf(const VideoCompositionCoreAnimationTool& tool)
{
    const auto& layers = tool.animationLayer()->sublayers();
    // The min keeps the start iterator within the vector: a root with fewer than six sublayers
    // gives an empty list instead of a range that starts past its end.
    return std::vector<std::shared_ptr<Layer>>(layers.begin() + std::min<size_t>(6, layers.size()), layers.end());
}

QString overlayTextOf(const Layer& box)
{
    // at() throws for a box without sublayers. A first sublayer of another type gives the marker
    // text below, so the comparison fails with a readable message and no null pointer is followed.
    const auto* text = dynamic_cast<const TextLayer*>(box.sublayers().at(0).get());
    return text ? text->string : QStringLiteral("<no text layer>");
}

} // namespace

// GoogleTest makes a new fixture object for each test, so the store, the row and its highlights
// start fresh every time. Within one test they accumulate, also across the passes of a loop.
struct OverlayTextLayersTest : ::testing::Test {
    // Declared first and so destroyed last, since the store below is given a file in this folder.
    QTemporaryDir root;
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<Row> row;

    void SetUp() override
    {
        defaults = std::make_shared<UserDefaults>(root.filePath(QStringLiteral("Quorlane.defaults")));
        // The test's own store becomes the standard one before the defaults are registered and
        // before a test writes its first preference.
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        row = Row::create(QStringLiteral("Attack"), Qt::red);
    }
    // Takes the store out of the standard place before the fixture and its folder go away, so the
    // next test cannot meet it.
    void TearDown() override { UserDefaults::setStandardForTesting(nullptr); }

    // Adds the new highlight to the shared row and ties its events to it. A comment of nullopt
    // means none was stored, which is not the same as an empty or blank text.
    std::shared_ptr<Highlight> clip(
        double start, double end, const std::optional<QString>& comment, const QStringList& events = {})
    {
        auto made = std::make_shared<Highlight>(row, start, end);
        made->storeComment(comment);
        for (const auto& name : events)
            made->mutableEvents().push_back(std::make_shared<Event>(name, made));
        row->mutableHighlights().push_back(made);
        return made;
    }

    // An exporter over entries in a composition of `width` × `width` × 9 / 16, with a preset that draws.
    static std::shared_ptr<VideoExporter> exporterOf(
        std::vector<std::shared_ptr<HighlightProtocol>> highlights, int width = 1920)
    {
        AngleLayoutPlayerItem source(std::move(highlights));
        source.composition = std::make_shared<Composition>();
        // Integer arithmetic: 1920 gives 1920 × 1080 and 640 gives 640 × 360, while 200 gives a
        // height of 112, not 112.5.
        source.composition->setNaturalSize(QSize(width, width * 9 / 16));
        auto exporter = VideoExporter::initWithPlayerItem(nullptr, source);
        // With the pass-through preset no tool would be made at all, so tests that look at layers
        // need an encoding one.
        exporter->setPreset(QString::fromLatin1(ExportSession::preset1920x1080));
        return exporter;
    }

    // The video composition serves only this call and is dropped afterwards. The result is null
    // when the exporter has nothing to draw, so callers check it before they use it.
    static std::shared_ptr<VideoCompositionCoreAnimationTool> toolOf(const VideoExporter& exporter)
    {
        VideoComposition videoComposition;
        return exporter.createAnimationTool(videoComposition);
    }
};

TEST_F(OverlayTextLayersTest, UnreadableSettingsFallBackRowByRow)
{
    // Nothing has been written yet, so this reads the registered defaults.
    auto settings = OverlaySettings::read();
    EXPECT_TRUE(settings.commentEnabled && settings.eventsEnabled && settings.titleEnabled);
    EXPECT_EQ(settings.commentBackgroundColor, QColor::fromRgbF(0, 0, 0, 1));
    EXPECT_EQ(settings.titleTextColor, QColor::fromRgbF(1, 1, 1, 1));
    EXPECT_EQ(OverlaySettings::fontSizeTitle(), QStringLiteral("Medium"));

    // One valid colour among values of the wrong type. The others are written straight to the
    // store as text or numbers, and the green must survive them: a bad value affects its own
    // setting and no other.
    Preferences::set(OverlayKeys::Event::overlayEventBackgroundColor, QColor(Qt::green));
    defaults->set(OverlayKeys::Comment::overlayCommentBackgroundColor, QStringLiteral("red"));
    defaults->set(OverlayKeys::Highlight::overlayHighlightTextColor, qlonglong(3));
    defaults->set(OverlayKeys::Highlight::overlayHighlightEnabled, QStringLiteral("on"));
    defaults->set(OverlayKeys::Event::overlayShowEventsWhen, QStringLiteral("1"));
    defaults->set(OverlayKeys::Event::overlayShowEventsList, QStringLiteral("Goal"));
    defaults->set(OverlayKeys::overlayFontSize, qlonglong(2));
    settings = OverlaySettings::read();
    EXPECT_EQ(settings.eventBackgroundColor, QColor(Qt::green));
    EXPECT_EQ(settings.commentBackgroundColor, QColor(Qt::black));
    EXPECT_EQ(settings.titleTextColor, QColor(Qt::white));
    // The text "on" does not count as true.
    EXPECT_FALSE(settings.titleEnabled);
    // A single text is not taken as a list of one event.
    EXPECT_TRUE(settings.eventsList.isEmpty());
    // A number reads as its text, which sizes like "Medium".
    EXPECT_DOUBLE_EQ(OverlaySettings::fontSize(OverlaySettings::fontSizeTitle(), 1920), 38.4);

    // Any mode but 1 and 2 shows every event.
    for (qlonglong mode : { -1, 3, 70 }) {
        Preferences::set(OverlayKeys::Event::overlayShowEventsWhen, mode);
        EXPECT_EQ(OverlaySettings::read().eventsShown, OverlaySettings::EventsShown::all) << mode;
    }
    // Colours are not read with every switch off.
    for (const char* key : { OverlayKeys::Comment::overlayCommentEnabled, OverlayKeys::Event::overlayEventEnabled })
        Preferences::set(key, false);
    // The title switch already reads as off because of "on" above, so these two turn off the last
    // of the three. The store still holds green for events, yet black comes back.
    settings = OverlaySettings::read();
    EXPECT_FALSE(settings.anyEnabled());
    EXPECT_EQ(settings.eventBackgroundColor, QColor(Qt::black));
}

TEST_F(OverlayTextLayersTest, FontSizeFollowsTheWidthAndIsFixedPerExporter)
{
    // The size is the width divided by 50 for Medium, 70 for Small and 30 for Large, and never
    // below 8. An unknown title such as "Huge" counts as Medium. At a width of 320, Small would be
    // about 4.57, and at 200, Large would be about 6.67, so both rise to 8.
    const struct {
        const char* title;
        int width;
        double size;
    } cases[] = { { "Medium", 1920, 38.4 }, { "Small", 1920, 1920.0 / 70 }, { "Large", 1920, 64 },
        { "Huge", 1920, 38.4 }, { "", 1920, 38.4 }, { "Small", 320, 8 }, { "Large", 200, 8 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Needed in every pass, because the pass before ended by storing "Large".
        Preferences::set(OverlayKeys::overlayFontSize, QString::fromLatin1(c.title));
        auto exporter = exporterOf({ clip(0, 1, QStringLiteral("Comment")) }, c.width);
        EXPECT_NEAR(exporter->fontSize(), c.size, 1e-9);
        auto tool = toolOf(*exporter);
        ASSERT_NE(tool, nullptr);
        const auto boxes = overlayBoxesOf(*tool);
        ASSERT_FALSE(boxes.empty());
        EXPECT_NEAR(dynamic_cast<const TextLayer&>(*boxes[0]->sublayers()[0]).fontSize, c.size, 1e-9);
        // Later changes reach the next exporter only.
        Preferences::set(OverlayKeys::overlayFontSize, QStringLiteral("Large"));
        // In the first row the size stays 38.4, although "Large" would now give 64.
        EXPECT_NEAR(exporter->fontSize(), c.size, 1e-9);
    }
    // 1920 / 70 is 27.4286, so the tolerance only covers the rounding of the expected value.
    EXPECT_NEAR(OverlaySettings::fontSize(QStringLiteral("Small"), 1920), 27.43, 0.005);
}

TEST_F(OverlayTextLayersTest, BoxesStackFromTheBottomAndLiveForTheEntrysStretch)
{
    Preferences::set(OverlayKeys::Comment::overlayCommentBackgroundColor, QColor(Qt::red));
    auto first = clip(10, 12, QStringLiteral("Counter attack"), { "Pass", "Goal", "Shot" });
    auto second = clip(20, 21, std::nullopt, { "Corner" });
    auto exporter = exporterOf({ first, second });
    auto tool = toolOf(*exporter);
    ASSERT_NE(tool, nullptr);
    const auto boxes = overlayBoxesOf(*tool);
    // Three boxes for the first entry and two for the second, which has no comment. Within an
    // entry the order is comment, events, title.
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(overlayTextOf(*boxes[0]), QStringLiteral("Counter attack"));
    EXPECT_EQ(overlayTextOf(*boxes[1]), QStringLiteral("Pass, Goal, Shot"));
    EXPECT_EQ(overlayTextOf(*boxes[2]), QStringLiteral("#1. Attack"));
    EXPECT_EQ(overlayTextOf(*boxes[3]), QStringLiteral("Corner"));
    EXPECT_EQ(overlayTextOf(*boxes[4]), QStringLiteral("#2. Attack"));

    // All distances follow from this unit at a width of 1920: the margin of 19.2 is two units, and
    // the box width of 1881.6 is 1920 less that margin on both sides.
    const double unit = 9.6;
    // The height is measured with the font the layer really draws with, so the expected numbers
    // hold whatever fonts the machine has.
    const QFont font = dynamic_cast<const TextLayer&>(*boxes[0]->sublayers()[0]).drawnFont();
    // The huge height puts no limit on the wrapping. One short word stands for every text here, as
    // each of them fits on a single line.
    const double lineHeight
        = QFontMetricsF(font).boundingRect(QRectF(0, 0, 1881.6, 1e9), Qt::TextWordWrap, "Corner").height();
    double bottom = 19.2;
    for (size_t index = 0; index < boxes.size(); ++index) {
        SCOPED_TRACE(index);
        const QRectF frame = boxes[index]->frame();
        if (index == 3)
            bottom = 19.2; // the next entry's boxes start again at the bottom, with no comment box
        EXPECT_NEAR(frame.x(), 19.2, 1e-9);
        EXPECT_NEAR(frame.width(), 1881.6, 1e-9);
        EXPECT_NEAR(frame.y(), bottom, 1e-9);
        EXPECT_NEAR(frame.height(), lineHeight + 2 * unit, 1e-6);
        bottom += frame.height();
        const Layer& text = *boxes[index]->sublayers()[0];
        // The text frame is as tall as its box but lies one unit lower, with y counted from the
        // bottom, which leaves a unit free at the top of the box.
        EXPECT_EQ(text.frame(), QRectF(unit, -unit, 1881.6 - 2 * unit, frame.height()));
        EXPECT_EQ(text.shadowOffset, QPointF(0, -2));
        // The stored colours are opaque; the box brings its own opacity. QColor keeps its channels
        // as 16-bit integers, hence the wider tolerance.
        EXPECT_NEAR(boxes[index]->backgroundColor.alphaF(), 0.3, 1e-4);
    }
    // rgb() leaves the opacity out, so only the hue set above is compared.
    EXPECT_EQ(boxes[0]->backgroundColor.rgb(), QColor(Qt::red).rgb());
    // The first entry starts at the composition's start; each box is hidden once its entry has played.
    EXPECT_EQ(boxes[0]->beginTime, LayerAnimation::beginTimeAtZero);
    // The first entry plays from 10 to 12, so the second starts after 2 s, whatever its own start
    // of 20 says.
    EXPECT_NEAR(boxes[3]->beginTime, 2.0, 1e-9);
    const auto hide = std::dynamic_pointer_cast<const BasicAnimation>(boxes[3]->animation("hideAnimation"));
    ASSERT_NE(hide, nullptr);
    // Counted from the start of the box, not of the composition: the entry lasts 21 − 20 = 1 s, so
    // the box disappears at 3 s of the reel.
    EXPECT_NEAR(hide->beginTime, 1.0, 1e-9);
    EXPECT_EQ(hide->keyPath, QStringLiteral("opacity"));
}

TEST_F(OverlayTextLayersTest, EventFiltersAndTheBoxesTheyMake)
{
    const QStringList events { "Pass", "Goal", "Shot" };
    // Mode 1 keeps only the listed events, mode 2 drops them, and other modes ignore the list. The
    // clip's order is kept, and a listed name the clip lacks, like "Foul", has no effect.
    const struct {
        int mode;
        QStringList list;
        QString shown;
    } cases[] = { { 0, {}, "Pass, Goal, Shot" }, { 0, { "Goal" }, "Pass, Goal, Shot" },
        { 1, { "Goal", "Shot" }, "Goal, Shot" }, { 1, {}, "" }, { 2, {}, "Pass, Goal, Shot" },
        { 2, { "Pass", "Foul" }, "Goal, Shot" }, { 5, { "Goal" }, "Pass, Goal, Shot" } };
    // With title and comment off, the events box is the only one that can appear.
    Preferences::set(OverlayKeys::Highlight::overlayHighlightEnabled, false);
    Preferences::set(OverlayKeys::Comment::overlayCommentEnabled, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SCOPED_TRACE(c.list.join(',').toStdString());
        Preferences::set(OverlayKeys::Event::overlayShowEventsWhen, qlonglong(c.mode));
        Preferences::set(OverlayKeys::Event::overlayShowEventsList, QVariant(c.list));
        // The exporter is a temporary that is gone after this statement, so the tool has to work
        // without it.
        auto tool = toolOf(*exporterOf({ clip(0, 1, std::nullopt, events) }));
        ASSERT_NE(tool, nullptr);
        const auto boxes = overlayBoxesOf(*tool);
        ASSERT_EQ(boxes.size(), 1u); // also when nothing is left to show
        EXPECT_EQ(overlayTextOf(*boxes[0]), c.shown);
    }
    // No events, no box; a comment of spaces is a comment.
    Preferences::set(OverlayKeys::Comment::overlayCommentEnabled, true);
    // Events are still switched on, but neither clip has any. The second clip's comment is empty
    // and makes no box, so only the three spaces remain.
    auto tool = toolOf(*exporterOf({ clip(0, 1, QStringLiteral("   ")), clip(2, 3, QString()) }));
    ASSERT_NE(tool, nullptr);
    const auto boxes = overlayBoxesOf(*tool);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(overlayTextOf(*boxes[0]), QStringLiteral("   "));
}

TEST_F(OverlayTextLayersTest, WhenAToolIsMadeAndWhatItHolds)
{
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    auto image = PlaylistHighlight::initImage(picture, std::nullopt, QStringLiteral("Board"), Qt::red, nullptr, 5);
    // Neither a layout nor slide data is given, so this slide takes up 4 s but has nothing to
    // draw.
    auto slide
        = PlaylistHighlight::initTitleSlide(QStringLiteral("Second half"), nullptr, std::nullopt, Qt::red, nullptr, 4);
    // A tool needs entries, a preset that encodes, and either the overlay option or something to
    // show. The drawings option alone is not enough when no clip has a drawing, while an image or
    // title slide is enough with both options off.
    const struct {
        const char* what;
        bool highlights;
        bool passThrough;
        bool overlay;
        bool drawings;
        bool images;
        bool made;
    } cases[] = {
        { "no highlights", false, false, true, true, false, false },
        { "pass-through", true, true, true, true, true, false },
        { "both options off", true, false, false, false, false, false },
        { "drawings only, nothing drawn", true, false, false, true, false, false },
        { "overlay on", true, false, true, false, false, true },
        { "both off with an image and a title slide", true, false, false, false, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::shared_ptr<HighlightProtocol>> entries;
        if (c.highlights)
            entries.push_back(clip(0, 1, QStringLiteral("Comment")));
        if (c.images) {
            entries.push_back(image);
            entries.push_back(slide);
        }
        auto exporter = exporterOf(entries);
        if (c.passThrough)
            exporter->setPreset(QString::fromLatin1(ExportSession::presetPassthrough));
        exporter->exportWithOverlay = c.overlay;
        exporter->exportWithDrawings = c.drawings;
        EXPECT_EQ(toolOf(*exporter) != nullptr, c.made);
    }
    auto composition = std::make_shared<Composition>();
    composition->setNaturalSize(QSize(1920, 1080));
    // An exporter made from a bare composition has no highlights to take text from.
    EXPECT_EQ(toolOf(*VideoExporter::initWithComposition(composition)), nullptr);

    // The image and the title slide each get a timed layer; no boxes for either.
    auto exporter = exporterOf({ clip(0, 1, QStringLiteral("Comment")), image, slide });
    exporter->exportWithOverlay = true;
    auto tool = toolOf(*exporter);
    ASSERT_NE(tool, nullptr);
    const auto& layers = tool->animationLayer()->sublayers();
    ASSERT_EQ(layers.size(), 6u + 2u); // the clip's comment and title
    // Title slides and images have fixed containers at index 3 and 4, so they do not count among
    // the boxes after the sixth layer.
    const auto& titleSlides = layers[3]->sublayers();
    const auto& images = layers[4]->sublayers();
    ASSERT_EQ(images.size(), 1u);
    ASSERT_EQ(titleSlides.size(), 1u);
    const auto* shown = dynamic_cast<const ImageLayer*>(images[0].get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->contentsGravity, ImageLayer::Gravity::resizeAspect);
    // The layer covers the whole frame although the picture is only 64 × 36; the gravity scales it
    // within that area and keeps its proportions.
    EXPECT_EQ(shown->frame(), QRectF(0, 0, 1920, 1080));
    EXPECT_NEAR(shown->beginTime, 1.0, 1e-9);
    // The clip's 1 s plus the image's 5 s.
    EXPECT_NEAR(titleSlides[0]->beginTime, 6.0, 1e-9);
    EXPECT_TRUE(titleSlides[0]->sublayers().empty());

    // One video layer, or two with the field overlay (the second one shown only then).
    for (bool field : { false, true }) {
        Preferences::set(PreferenceIdentifier::Playback::enableDrawingToolFieldOverlay, field);
        auto made = toolOf(*exporterOf({ clip(0, 1, QStringLiteral("Comment")) }));
        ASSERT_NE(made, nullptr);
        const auto& fixed = made->animationLayer()->sublayers();
        // The layer at index 2 exists in both cases. Without the field overlay it is transparent
        // and left out of the video layers, so the indexes of the other fixed layers do not shift.
        ASSERT_EQ(made->videoLayers().size(), field ? 2u : 1u);
        EXPECT_EQ(made->videoLayers()[0], fixed[0]);
        if (field) {
            EXPECT_EQ(made->videoLayers()[1], fixed[2]);
        }
        EXPECT_EQ(fixed[2]->opacity, field ? 1.0 : 0.0);
        EXPECT_EQ(made->animationLayer()->backgroundColor, QColor(Qt::black));
    }
}

TEST_F(OverlayTextLayersTest, ATitleSlideShowsForItsDurationAndEveryOverlaySwitchOffStillMakesATool)
{
    QTemporaryDir documents;
    CoreDataController::setShared(std::make_shared<CoreDataController>(documents.path(), 10));
    const auto style = std::make_shared<PlaylistTitleSlideConfiguration>(PlaylistTitleSlideStyle::makeDefault());
    const auto layouts = PlaylistTitleSlidePreset::builtInLayouts(style);
    // front() on an empty list would be undefined behaviour, so the test stops here first.
    ASSERT_FALSE(layouts.empty());
    PlaylistTitleSlideData data;
    data.title = QStringLiteral("Second half");
    auto slide
        = PlaylistHighlight::initTitleSlide(QStringLiteral("Second half"), layouts.front(), data, Qt::red, nullptr, 4);
    // The slide is the only entry, and with both options off it is the only reason for a tool. The
    // width of 640 matches the grey picture below.
    auto exporter = exporterOf({ slide }, 640);
    exporter->exportWithOverlay = false;
    exporter->exportWithDrawings = false;
    auto tool = toolOf(*exporter);
    ASSERT_NE(tool, nullptr);
    // Against a middle grey, both lighter and darker drawing shows up as a change.
    QImage grey(640, 360, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    for (const auto& [seconds, shown] :
        { std::pair { 0.0, true }, std::pair { 3.9, true }, std::pair { 4.1, false } }) {
        SCOPED_TRACE(seconds);
        // render draws into the picture it is given, so each time starts from an untouched copy.
        QImage picture = grey.copy();
        tool->render(picture, MediaTime::fromSeconds(seconds, 600000));
        // QImage treats pictures of different formats as unequal, so the conversion makes sure
        // that only the pixels decide.
        EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32) != grey, shown);
    }
    // Cleared once the last picture is rendered and before the folder it was given is removed at
    // the end of the test.
    CoreDataController::setShared(nullptr);

    // The overlay option with every box switched off: a tool without boxes.
    for (const char* key : { OverlayKeys::Comment::overlayCommentEnabled, OverlayKeys::Event::overlayEventEnabled,
             OverlayKeys::Highlight::overlayHighlightEnabled })
        Preferences::set(key, false);
    // The clip has a comment, an event and a title, so only the switches can be the reason that no
    // box appears.
    auto plain = exporterOf({ clip(0, 1, QStringLiteral("Comment"), { "Pass" }) });
    plain->exportWithOverlay = true;
    plain->exportWithDrawings = false;
    auto boxless = toolOf(*plain);
    // The exporter's option alone decides that a tool is made; the preferences decide what it
    // contains.
    ASSERT_NE(boxless, nullptr);
    EXPECT_TRUE(overlayBoxesOf(*boxless).empty());
}
