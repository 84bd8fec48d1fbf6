/*
 * Works the controls of the drawing options strip and checks both ends of a change: the keyframe
 * it lands in and the default stored for the tool. The fixture puts toolbar, strip and overlay in
 * one window and gives the highlight an empty animated drawing. Most tests start with selectAt4,
 * which adds an object from 0 s to 10 s and selects it at 4 s, so an edit has to split off a
 * second keyframe. With nothing selected the same controls reach only the preferences, which the
 * bars read back when they show defaults.
 */
#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectArea.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingObjectOval.h"
#include "drawing/DrawingObjectPointer.h"
#include "drawing/DrawingObjectQuadrant.h"
#include "drawing/DrawingObjectRect.h"
#include "drawing/DrawingObjectText.h"
#include "drawing/DrawingObjectZoom.h"
#include "drawing/DrawingTool.h"
#include "drawing/DrawingToolHighlight.h"
#include "drawing/ui/ColorPickerView.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingToolSubToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "drawing/ui/DrawingViewHost.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/DrawingOverlaySupport.h"
#include "tests/common/DrawingTestSupport.h"
#include "tests/services/PreferencesTestSupport.h"
#include "widgets/ColorWell.h"
#include "widgets/ColorWheel.h"
#include "widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QListView>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Keys = PreferenceIdentifier::DrawingTool;

// Stands in for the video view. It has no current entry and counts only the calls a test may ask
// about; the rest do nothing.
class OptionsHost : public DrawingViewHost {
public:
    // Not owned: the widget is a child of the fixture's stage and goes with the window.
    QWidget* player = nullptr;
    int renders = 0;
    int refreshes = 0;
    void drawingsDidChange() override { }
    std::shared_ptr<SubVideoHighlight> currentEntry() const override { return nullptr; }
    QWidget* playerView() const override { return player; }
    void pausePlayback() override { }
    // Reports success without measuring a colour, so nothing that a test checks comes from a
    // picture.
    bool averageColor(bool, const QRectF&) override { return true; }
    void renderCurrentFrame() override { ++renders; }
    void refreshCustomVideoLayer() override { }
    void presentationRefresh() override { ++refreshes; }
    void drawingsEdited() override { }
};

// The drawing toolbar, its options strip and the overlay over a 1000 × 1000 picture, the highlight's drawing
// at 4 s.
class DrawingOptionsTest : public PreferencesFixture {
public:
    void SetUp() override
    {
        // The base runs first here and last in TearDown, so the widgets live entirely inside the
        // preferences it sets up.
        PreferencesFixture::SetUp();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        toolbar = new DrawingToolMainToolbar(window.get());
        layout->addWidget(toolbar);
        options = new DrawingToolSubToolbar(window.get());
        layout->addWidget(options);
        auto* stage = new QWidget(window.get());
        stage->setFixedSize(1000, 1000);
        layout->addWidget(stage);
        host = std::make_shared<OptionsHost>();
        host->player = new QWidget(stage);
        host->player->setGeometry(0, 0, 1000, 1000);
        // Made after the player and in the same parent, so the overlay lies on top of it with the
        // same geometry.
        view = new DrawingView(stage);
        view->setGeometry(0, 0, 1000, 1000);
        // The view gets its host before the toolbar gets the view, and the strip is attached last.
        view->setSubVideoView(host);
        toolbar->setDrawingView(view);
        toolbar->setSubToolbar(options);
        window->show();
        highlight = std::make_shared<OverlayHighlight>();
        highlight->drawing = std::make_shared<AnimatedDrawing>();
        // The drawing is already in the highlight at this point, so the tool starts with it and
        // does not have to make one.
        tool().setCurrentHighlight(highlight);
        view->updateVideoRect();
    }
    void TearDown() override
    {
        // Deletes the toolbar, the strip, the overlay and the player as children of the window;
        // the raw pointers of the fixture are dead from here on.
        window.reset();
        PreferencesFixture::TearDown();
    }

    DrawingTool& tool() const { return *view->drawingTool(); }

    // The object as one keyframe from 0 s to 10 s, shown and selected at 4 s, its bar in front.
    std::shared_ptr<DrawingObject> selectAt4(const std::shared_ptr<DrawingObject>& object)
    {
        // The rectangle is set before the object goes into the drawing, so the keyframe that
        // starts at 0 s already has it.
        object->setRect(QRectF(0.3, 0.3, 0.2, 0.2));
        highlight->drawing->add(object, 0, 10);
        tool().currentTime = 4;
        // Setting currentTime alone shows nothing; this call brings the objects of 4 s onto the
        // tool.
        tool().refreshBackground();
        EXPECT_EQ(tool().objects().size(), 1u);
        // Tests should go on with the object the tool lists, since that is the one selected and
        // edited.
        const auto shown = tool().objects().front();
        shown->isSelected = true;
        // Selection comes first, then the toolbar is pointed at the object, which brings up the
        // bar for its kind.
        toolbar->selectTool(*shown);
        return shown;
    }

    // The keyframes of the one animated object.
    const std::vector<std::shared_ptr<DrawingObject>>& keyframes() const
    {
        // Needs an object in the drawing: front() on an empty list is undefined, so tests that add
        // nothing look at the list itself.
        return highlight->drawing->objects.front()->objects;
    }

    // Looks in the bar of one kind only, because bars reuse names: "animate" and "angle" mean
    // something only together with the kind. A name that is not found records a failure and
    // returns null.
    template <class Control> Control* control(DrawingObjectType kind, const char* name) const
    {
        auto* found = options->bar(kind)->findChild<Control*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    std::unique_ptr<QWidget> window;
    DrawingToolMainToolbar* toolbar = nullptr;
    DrawingToolSubToolbar* options = nullptr;
    DrawingView* view = nullptr;
    std::shared_ptr<OptionsHost> host;
    std::shared_ptr<OverlayHighlight> highlight;
};

// The fallback is an invalid variant, which converts to 0, false or an empty text.
QVariant stored(const char* key)
{
    return Preferences::get(QString::fromLatin1(key), QVariant());
}

} // namespace

TEST_F(DrawingOptionsTest, eachControlChangesTheKeyframeAtTheCurrentTimeAndStoresTheToolsDefault)
{
    using T = DrawingObjectType;
    // One row is one control: what to make, what to press, how to read the result from a keyframe,
    // and which preference should hold what.
    struct Case {
        const char* name;
        T kind;
        // A function and not an object, so the widgets and the preferences are set up before the
        // drawing is made and no row shares one.
        std::function<std::shared_ptr<DrawingObject>()> make;
        std::function<void(DrawingOptionsTest&)> act;
        // The value of a keyframe, as text, and the stored default expected after the change.
        std::function<QString(const DrawingObject&)> value;
        const char* key;
        QVariant expected;
    };
    // These three helpers return the action for a row. They capture by value because the action
    // runs long after the helper's arguments are gone.
    const auto segment = [](T kind, const char* name, int index) {
        return [=](DrawingOptionsTest& test) { test.control<SegmentedControl>(kind, name)->segment(index)->click(); };
    };
    const auto box = [](T kind, const char* name) {
        return [=](DrawingOptionsTest& test) { test.control<QCheckBox>(kind, name)->click(); };
    };
    const auto slide = [](T kind, const char* name, int position) {
        // A slider reports only a change of position, so the number in the row must differ from
        // where the slider stands.
        return [=](DrawingOptionsTest& test) { test.control<QSlider>(kind, name)->setValue(position); };
    };
    const Case cases[] = {
        { "line dashed", T::line, [] { return testLine(); }, segment(T::line, "lineType", 1),
            [](const DrawingObject& o) {
                return QString::number(static_cast<int>(static_cast<const DrawingObjectLine&>(o).lineType()));
            },
            Keys::Line::DrawingToolLineLineTypeV2, 1 },
        { "line arrow at the start only", T::line, [] { return testLine(); }, segment(T::line, "arrows", 1),
            [](const DrawingObject& o) {
                return QString::number(static_cast<int>(static_cast<const DrawingObjectLine&>(o).arrowType));
            },
            Keys::Line::DrawingToolLineArrowTypeV2, 1 },
        { "line 3D", T::line, [] { return testLine(); }, box(T::line, "threeD"),
            [](const DrawingObject& o) { return QString::number(static_cast<const DrawingObjectShape&>(o).threeD); },
            Keys::Line::DrawingToolLineLine3DV2, true },
        { "rect hatched", T::rect, [] { return DrawingObjectRect::make(); }, segment(T::rect, "drawType", 2),
            [](const DrawingObject& o) {
                // Segment 2 gives the value 3 here, so a segment's place in the control is not the
                // stored draw type.
                return QString::number(static_cast<int>(static_cast<const DrawingObjectShapeFillStroke&>(o).drawType));
            },
            Keys::Shape::Rect::DrawingToolShapeRectDrawTypeV2, 3 },
        { "oval glare", T::oval, [] { return DrawingObjectOval::make(); }, box(T::oval, "animate"),
            [](const DrawingObject& o) { return QString::number(static_cast<const DrawingObjectShape&>(o).animate); },
            Keys::Shape::Oval::DrawingToolShapeOvalAnimateV2, true },
        { "pointer cross", T::pointer, [] { return DrawingObjectPointer::make(); },
            segment(T::pointer, "pointerType", 2),
            [](const DrawingObject& o) {
                return QString::number(static_cast<int>(static_cast<const DrawingObjectPointer&>(o).pointerType()));
            },
            Keys::Pointer::DrawingToolPointerTypeV2, 2 },
        { "text centred", T::text, [] { return DrawingObjectText::make(); }, segment(T::text, "alignment", 1),
            [](const DrawingObject& o) {
                // The keyframe is compared by the number of the enum, while the preference holds
                // the word "center"; the check below therefore has a branch for texts.
                return QString::number(static_cast<int>(static_cast<const DrawingObjectText&>(o).alignment()));
            },
            Keys::Text::DrawingToolTextAlignmentV2, QStringLiteral("center") },
        { "zoom level", T::zoom, [] { return DrawingObjectZoom::make(); }, slide(T::zoom, "zoomLevel", 350),
            [](const DrawingObject& o) { return QString::number(static_cast<const DrawingObjectZoom&>(o).zoomLevel()); },
            Keys::Zoom::DrawingToolZoomLevelV2, 3.5f },
        // The slider shows 360 − angle.
        { "quadrant turned", T::quadrant, [] { return DrawingObjectQuadrant::make(); },
            slide(T::quadrant, "angle", 9000),
            [](const DrawingObject& o) { return QString::number(static_cast<const DrawingObjectQuadrant&>(o).angle()); },
            Keys::Quadrant::DrawingToolQuadrantAngle, 270.0f },
    };
    // Rows run in one fixture, so each starts with a new drawing. A failed ASSERT leaves the whole
    // test and skips the rows after it.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        highlight->drawing = std::make_shared<AnimatedDrawing>();
        // The highlight stays the same object while its drawing is replaced, so it is taken off
        // the tool and put back to start from the new one.
        tool().setCurrentHighlight(nullptr);
        tool().setCurrentHighlight(highlight);
        const auto object = test.make();
        // Read before the object is handed over, so the first keyframe can be checked against an
        // untouched value.
        const QString before = test.value(*object);
        selectAt4(object);
        ASSERT_EQ(options->shownBar(), options->bar(test.kind));
        test.act(*this);
        // The edit made a keyframe at 4 s; the first one keeps the old value.
        ASSERT_EQ(keyframes().size(), 2u);
        EXPECT_EQ(test.value(*keyframes().at(0)), before);
        // The split lies exactly at the current time: 0 s to 4 s keeps the old look, and the edit
        // begins at 4 s.
        EXPECT_DOUBLE_EQ(keyframes().at(1)->start, 4);
        EXPECT_NE(test.value(*keyframes().at(1)), before);
        // The edit may replace what the tool shows, so the selection is checked on the object
        // listed now.
        EXPECT_TRUE(tool().objects().front()->isSelected);
        const QVariant value = stored(test.key);
        // Numbers and booleans are compared as doubles: true reads as 1, and 3.5 and 270 are exact
        // as floats.
        if (test.expected.typeId() == QMetaType::QString)
            EXPECT_EQ(value.toString(), test.expected.toString());
        else
            EXPECT_DOUBLE_EQ(value.toDouble(), test.expected.toDouble());
    }
}

TEST_F(DrawingOptionsTest, withNothingSelectedAControlOnlyStoresTheDefaultAndTheBarShowsDefaults)
{
    // Stored before the tool is chosen, because choosing it is what loads the defaults into the
    // bar.
    Preferences::set(QString::fromLatin1(Keys::Line::DrawingToolLineLineTypeV2), 1);
    Preferences::set(QString::fromLatin1(Keys::Line::DrawingToolLineArrowTypeV2), 2);
    options->lineWidth()->setCurrentIndex(6);
    QTest::mouseClick(toolbar->buttonForType(DrawingObjectType::line), Qt::LeftButton);
    ASSERT_EQ(options->currentPage()->objectName(), QStringLiteral("Line"));
    EXPECT_EQ(control<SegmentedControl>(DrawingObjectType::line, "lineType")->selectedSegment(), 1);
    // The stored 2 shows as segment 0 off and segment 1 on; each segment is its own switch, so
    // they are asked one by one.
    const auto* arrows = control<SegmentedControl>(DrawingObjectType::line, "arrows");
    EXPECT_FALSE(arrows->isSelected(0));
    EXPECT_TRUE(arrows->isSelected(1));
    EXPECT_EQ(options->lineWidth()->currentIndex(), 6);

    // Remembered first, because building the window and choosing the tool may already have
    // refreshed the host.
    const int refreshes = host->refreshes;
    control<QCheckBox>(DrawingObjectType::line, "animate")->click();
    EXPECT_FALSE(stored(Keys::Line::DrawingToolLineLineAnimateV2).toBool());
    EXPECT_GT(host->refreshes, refreshes);
    // The default changed but no object was made for it.
    EXPECT_TRUE(highlight->drawing->objects.empty());

    // Turning the quadrant: 90 on the slider is 270 stored, and the defaults show 90 again.
    QTest::mouseClick(toolbar->buttonForType(DrawingObjectType::quadrant), Qt::LeftButton);
    control<QSlider>(DrawingObjectType::quadrant, "angle")->setValue(9000);
    EXPECT_FLOAT_EQ(stored(Keys::Quadrant::DrawingToolQuadrantAngle).toFloat(), 270);
    // Handing over no object makes the bar load its defaults, so the 9000 comes from the stored
    // 270: (360 − 270) × 100.
    options->bar(DrawingObjectType::quadrant)->setSelectedDrawingObject(nullptr);
    EXPECT_EQ(control<QSlider>(DrawingObjectType::quadrant, "angle")->value(), 9000);
    // A quarter switched off: its well is disabled and the defaults show it off.
    auto* use = control<QCheckBox>(DrawingObjectType::quadrant, "color2use");
    if (!use->isChecked())
        use->click();
    use->click();
    options->bar(DrawingObjectType::quadrant)->setSelectedDrawingObject(nullptr);
    EXPECT_FALSE(use->isChecked());
    EXPECT_FALSE(control<ColorWell>(DrawingObjectType::quadrant, "color2")->isEnabled());
}

TEST_F(DrawingOptionsTest, theWidthListFollowsTheSelectedShapeAndSetsItsWidthAndTheToolsDefault)
{
    auto rect = DrawingObjectRect::make();
    // A step is 0.0005 and item n stands for step n + 1. The division 0.0015 / 0.0005 may come out
    // a little under 3, which cutting off the fraction would turn into 2.
    rect->setLineWidthFraction(0.0015);
    const auto shown = selectAt4(rect);
    // 0.0015 is step 3 (item 2), whatever the floating-point division gives.
    EXPECT_EQ(options->lineWidth()->currentIndex(), 2);
    // Item 7 is step 8: the preference keeps the 8, and the shape gets 8 × 0.0005 = 0.004.
    view->lineWidthChanged(7);
    EXPECT_EQ(stored(Keys::Shape::Rect::DrawingToolShapeRectLineWidthV2).toInt(), 8);
    ASSERT_EQ(keyframes().size(), 2u);
    EXPECT_DOUBLE_EQ(static_cast<const DrawingObjectShape&>(*keyframes().at(0)).lineWidth(), 0.0015);
    EXPECT_DOUBLE_EQ(static_cast<const DrawingObjectShape&>(*keyframes().at(1)).lineWidth(), 0.004);
}

TEST_F(DrawingOptionsTest, thePickerGivesEveryChangeToTheSelectedDrawingAndKeepsTheHueThroughBlackAndClear)
{
    ColorPickerView* picker = options->colorPickerView();
    const auto shown = selectAt4(testLine());
    // The tool's stored colour came in silently: nothing changed on the drawing.
    EXPECT_EQ(keyframes().size(), 1u);

    // Darkness is the rest of the brightness up to 1, so a value of 0.3 puts that slider at 0.7.
    picker->setColor(QColor::fromHsvF(0.6f, 0.8f, 0.3f, 0.9f));
    EXPECT_NEAR(picker->darknessSlider()->value() / double(ColorPickerView::sliderSteps), 0.7, 1e-3);
    // The disc shows the colour's brightness.
    EXPECT_NEAR(picker->colorWheel()->value(), 0.3, 1e-3);
    ASSERT_EQ(keyframes().size(), 2u);
    const auto& edited = *keyframes().at(1);
    EXPECT_NEAR(edited.color.toHsv().hsvHueF(), 0.6, 1e-3);
    EXPECT_NEAR(edited.alpha, 0.9, 1e-3);
    // Opacity has a preference and a field of its own, apart from the colour.
    EXPECT_NEAR(stored(Keys::Line::DrawingToolLineAlphaV2).toDouble(), 0.9, 1e-3);

    // Darkness all the way: black, and back again the same hue and saturation.
    picker->darknessSlider()->setValue(ColorPickerView::sliderSteps);
    EXPECT_EQ(keyframes().at(1)->color.valueF(), 0);
    EXPECT_NEAR(picker->colorWheel()->value(), 0, 1e-9);
    picker->darknessSlider()->setValue(0);
    EXPECT_NEAR(keyframes().at(1)->color.toHsv().hsvHueF(), 0.6, 1e-3);
    EXPECT_NEAR(keyframes().at(1)->color.toHsv().hsvSaturationF(), 0.8, 1e-3);
    // Clear keeps the colour, only the alpha goes.
    picker->opacitySlider()->setValue(0);
    EXPECT_EQ(keyframes().at(1)->alpha, 0);
    EXPECT_NEAR(picker->colorHue(), 0.6, 1e-3);

    // Dragging on the wheel at half opacity: colours at alpha 0.5 from the wheel.
    picker->opacitySlider()->setValue(ColorPickerView::sliderSteps / 2);
    // The cache key changes when an image is made anew. Brightness stays the same during the drag,
    // so the disc must not be painted again.
    const qint64 disc = picker->colorWheel()->disc().cacheKey();
    QTest::mousePress(picker->colorWheel(), Qt::LeftButton, {}, QPoint(95, 48));
    EXPECT_NEAR(keyframes().at(1)->alpha, 0.5, 1e-3);
    EXPECT_NEAR(keyframes().at(1)->color.redF(), 1, 0.03);
    EXPECT_EQ(picker->colorWheel()->disc().cacheKey(), disc);

    // A silent colour shows everywhere and feeds nothing.
    picker->setColor(Qt::blue, false, true, false);
    // Still the red from the wheel, although the picker now shows blue, whose hue is 240 / 360.
    EXPECT_NEAR(keyframes().at(1)->color.redF(), 1, 0.03);
    EXPECT_NEAR(picker->colorHue(), 2.0 / 3, 1e-3);
}

TEST_F(DrawingOptionsTest, swatchesAreSavedChosenWithoutStayingSelectedAndAnUnreadableListStartsEmpty)
{
    // Not a list of colours: read as none, never an error, and replaced by the next save.
    Preferences::set(QString::fromLatin1(Keys::DrawingToolColorSwatches), QVariantList { QStringLiteral("red") });
    EXPECT_TRUE(ColorPickerView::storedSwatches().empty());
    // A picker with no toolbar around it: the callback given to configure is the only receiver.
    ColorPickerView picker;
    EXPECT_TRUE(picker.swatches().empty());
    std::vector<QColor> received;
    picker.configure(std::nullopt, [&](const QColor& color) { received.push_back(color); });
    picker.setColor(QColor(200, 40, 10));
    picker.saveSwatch();
    picker.setColor(QColor(10, 40, 200));
    picker.saveSwatch();
    ASSERT_EQ(ColorPickerView::storedSwatches().size(), 2u);
    // The newest swatch comes first, so the colour saved first is now at index 1.
    EXPECT_EQ(ColorPickerView::storedSwatches().at(1).rgb(), QColor(200, 40, 10).rgb());

    // Setting the two colours also reached the callback, so the list is emptied to count the
    // choice alone.
    received.clear();
    picker.swatchList()->setCurrentIndex(picker.swatchList()->model()->index(1, 0));
    picker.chooseSwatch(1);
    ASSERT_EQ(received.size(), 1u);
    // The channels pass through hue, saturation and brightness, which can shift each of them by
    // one.
    EXPECT_NEAR(received.front().red(), 200, 1);
    EXPECT_NEAR(received.front().green(), 40, 1);
    EXPECT_NEAR(received.front().blue(), 10, 1);
    // With nothing left selected, the same swatch can be chosen again.
    EXPECT_TRUE(picker.swatchList()->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(DrawingOptionsTest, theTextEditorsFormattingShowsInTheTextBarAndThePickerForTheSameTextOnly)
{
    const auto shown = selectAt4(DrawingObjectText::make());
    auto* alignment = control<SegmentedControl>(DrawingObjectType::text, "alignment");
    ASSERT_EQ(alignment->selectedSegment(), 0);
    // The object is the sender of the notification, which is how the bar tells its own text from
    // another. Events are processed in case delivery is queued.
    const auto post = [](const DrawingObject& object) {
        NotificationCenter::defaultCenter().post(
            QString::fromLatin1(NotificationName::drawingToolSubToolbarUpdateToolbar), &object);
        QCoreApplication::processEvents();
    };
    // This text is not the selected one, so its right alignment must not reach the bar.
    const auto other = DrawingObjectText::make();
    other->setAlignment(DrawingObjectTextAlignment::right);
    post(*other);
    EXPECT_EQ(alignment->selectedSegment(), 0);

    // Changed directly on the object, past the bar, so only the notification can bring the new
    // values there.
    auto& text = static_cast<DrawingObjectText&>(*shown);
    text.setAlignment(DrawingObjectTextAlignment::right);
    text.color = QColor(20, 200, 60);
    post(text);
    EXPECT_EQ(alignment->selectedSegment(), 2);
    EXPECT_EQ(options->colorPickerView()->currentColor().rgb(), QColor(20, 200, 60).rgb());
}

TEST_F(DrawingOptionsTest, theFontListsNameEveryFamilyInItsOwnFace)
{
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    // Two bars have a font list of their own, and both must follow the same rule.
    for (const auto kind : { DrawingObjectType::spotlight, DrawingObjectType::text }) {
        const auto* list = control<QComboBox>(kind, "font");
        ASSERT_TRUE(list);
        // Counts the families that passed the font check, because a list where each entry is
        // skipped would otherwise succeed.
        int faced = 0;
        for (int index = 0; index < list->count(); ++index) {
            const QString title = list->itemText(index);
            const QVariant face = list->itemData(index, Qt::FontRole);
            // A stored family the system lacks is listed too, in the list's own face.
            if (!families.contains(title)) {
                EXPECT_FALSE(face.isValid()) << title.toStdString();
                continue;
            }
            if (!face.isValid()) {
                // A listed family may lack its own face only if the system cannot scale it.
                EXPECT_FALSE(QFontDatabase::isScalable(title)) << title.toStdString();
                continue;
            }
            EXPECT_EQ(face.value<QFont>().family(), title);
            EXPECT_EQ(face.value<QFont>().pointSize(), 12);
            ++faced;
        }
        EXPECT_GT(faced, 0);
    }
}
