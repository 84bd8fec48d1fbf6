/*
 * Drives the preset window as a user would and checks that inspector, canvas and stored presets
 * stay in step. The inspector's controls write into the style object of the layout on the canvas,
 * which redraws from it, and a save follows later from the event loop. The tests therefore check
 * the style right after a control is used, but wait before they look at the store. Clicks go the
 * other way, from an element on the canvas to the matching tab of the inspector.
 */
#include "app/ui/TitleSlidesWindowController.h"
#include "platform/Layer.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "playlist/PlaylistTitleSlideLayout.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "playlist/TitleSlideTextLayer.h"
#include "playlist/ui/ImageViewWithFinder.h"
#include "playlist/ui/TitleSlidesInspectorViewController.h"
#include "playlist/ui/TitleSlidesMainView.h"
#include "playlist/ui/TitleSlidesMainViewController.h"
#include "playlist/ui/TitleSlidesMenuViewController.h"
#include "services/Appearance.h"
#include "services/CoreDataController.h"
#include "tests/common/TestSupport.h"
#include "widgets/ColorWell.h"
#include "widgets/FontFamilyPopUp.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

// The preset window over a store of the test's own, its first layout on the canvas.
class TitleSlideInspector : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid());
        CoreDataController::setShared(std::make_shared<CoreDataController>(documents.path(), 10));
        controller = std::make_unique<TitleSlidesWindowController>();
        controller->showWindow();
        TitleSlidesMenuViewController& menu = *controller->menuViewController();
        // The menu's selection puts a layout on the canvas, and it may come only after events have
        // run. Without the wait, `canvas->layout` could still be null below.
        ASSERT_TRUE(waitUntil([&] {
            return menu.outlineView()->selectionModel() && menu.outlineView()->selectionModel()->hasSelection();
        }));
        inspector = controller->inspectorViewController();
        ASSERT_NE(inspector, nullptr);
        canvas = controller->mainViewController()->mainView();
        ASSERT_TRUE(canvas->layout);
    }
    void TearDown() override
    {
        // The window goes before the store it works on, so nothing in it outlives the shared
        // controller.
        controller.reset();
        CoreDataController::setShared(nullptr);
    }
    // Looked up at each call, so it follows the layout now on the canvas; it needs one to be
    // there.
    PlaylistTitleSlideConfiguration& style() const { return *canvas->layout->config(); }
    // An entry without data, or no selection, gives 0.
    static int tag(const QComboBox& popUp) { return popUp.currentData().toInt(); }
    // Where the element of `type` lies on the canvas, in its coordinates.
    QPoint centreOf(PlaylistTitleSlideLayoutType type) const
    {
        for (const auto& item : canvas->layout->items()) {
            // Items hold their layers weakly, so a layer can be gone; such an item is passed over.
            const auto layer = item.layer.lock();
            if (item.type != type || !layer)
                continue;
            const auto* text = dynamic_cast<const TitleSlideTextLayer*>(layer.get());
            QRectF frame = text ? text->outerFrame() : layer->frame();
            // A layer's frame is relative to its parent, so the offsets of all the layers above
            // are added to reach slide coordinates.
            for (const Layer* above = layer->superlayer(); above; above = above->superlayer())
                frame.translate(above->frame().topLeft());
            const QRectF slide = canvas->masterRect();
            // Layers count y upwards from the bottom, the widget downwards from the top. On a
            // slide whose bottom is at 540, a centre at height 100 lands at y 440.
            return QPointF(slide.left() + frame.center().x(), slide.bottom() - frame.center().y()).toPoint();
        }
        // A null point stands for "not on the canvas"; callers check it before they click.
        return {};
    }

    QTemporaryDir documents;
    std::unique_ptr<TitleSlidesWindowController> controller;
    // Both pointers are borrowed from the controller and are valid until it is reset in TearDown.
    TitleSlidesInspectorViewController* inspector = nullptr;
    TitleSlidesMainView* canvas = nullptr;
};

} // namespace

TEST_F(TitleSlideInspector, ControlsShowTheStyleAsItsTablesSay)
{
    // The style is filled with values the controls have no exact entry for, then loaded. The
    // margin is cut and not rounded: 7.9 shows as 7%.
    style().marginLeft = 7.9f;
    style().logoPosition = QStringLiteral("middle");
    style().textFontSize = QStringLiteral("huge");
    style().font.clear();
    inspector->load();
    EXPECT_EQ(inspector->marginLeft()->currentText(), "7%");
    EXPECT_EQ(tag(*inspector->logoPosition()), 2) << "an unknown corner";
    EXPECT_EQ(tag(*inspector->textFontSize()), 2) << "a size other than the three";
    // No font: the stored default, which this machine lacks, is shown with the font that draws it.
    EXPECT_EQ(inspector->fontFamily()->currentText(), "SFPro-Thin, shown as DejaVu Sans");
    // The label may carry the note about the substitute, but the entry's data keeps the plain
    // name, and that is what gets stored.
    EXPECT_EQ(inspector->fontFamily()->currentData().toString(), "SFPro-Thin");
    // Chosen again, it is stored by its own name.
    inspector->fontFamilyChosen();
    EXPECT_EQ(style().font, "SFPro-Thin");
    inspector->load();
    // Both searches give the first match, so finding the name and the label at index 0 shows they
    // are one entry.
    EXPECT_EQ(inspector->fontFamily()->findData(QStringLiteral("SFPro-Thin")), 0) << "offered once";
    EXPECT_EQ(inspector->fontFamily()->findText(QStringLiteral("SFPro-Thin, shown as DejaVu Sans"), Qt::MatchExactly),
        0);
    // Index -1 clears the selection, and the margin then reads as 7.
    inspector->marginTop()->setCurrentIndex(-1);
    EXPECT_EQ(TitleSlidesInspectorViewController::marginValue(*inspector->marginTop()), 7) << "nothing selected";

    // Margins alone outlines the margins; the chosen button is tinted.
    inspector->toggleElement(TitleSlidesInspectorViewController::margins);
    EXPECT_TRUE(canvas->showMargins);
    // The elements' tabs follow their buttons: title is 0, subtitle 1 and margins 4.
    EXPECT_EQ(inspector->tabView()->currentIndex(), 4);
    EXPECT_EQ(inspector->elementButton(4)->palette().color(QPalette::ButtonText), Appearance::shared().orange);
    inspector->toggleElement(TitleSlidesInspectorViewController::text);
    EXPECT_FALSE(canvas->showMargins);
    EXPECT_NE(inspector->elementButton(4)->palette().color(QPalette::ButtonText), Appearance::shared().orange);
}

TEST_F(TitleSlideInspector, EditsGoIntoThePresetAndItsStoreAndOddTagsChangeNothing)
{
    const auto store = CoreDataController::shared();
    const auto saves = [&] { return store->saveCount(); };

    // A tag outside the table: nothing changes, nothing is saved.
    inspector->textFontSize()->addItem(QStringLiteral("Odd"), 0);
    inspector->textFontSize()->setCurrentIndex(inspector->textFontSize()->count() - 1);
    const QString sizeBefore = style().textFontSize;
    // The window's own first save (its default preset) is made before anything is counted.
    ASSERT_TRUE(waitUntil([&] { return saves() > 0 && !store->hasChanges(); }));
    const int savesBefore = saves();
    inspector->textFontSizeChosen();
    // Saves come late, so the loop runs a while to give an unwanted one time to show up in the
    // count.
    spinEventLoop(60);
    EXPECT_EQ(style().textFontSize, sizeBefore);
    EXPECT_EQ(saves(), savesBefore);
    // A picture chosen in another window's picture view is not this style's.
    const QByteArray logoBefore = style().logo;
    ImageViewWithFinder elsewhere;
    // The notification reaches every listener, and the sender is what tells the inspector whose
    // picture changed.
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(NotificationName::updateImageViewWithFinderImage), &elsewhere);
    spinEventLoop(20);
    EXPECT_EQ(style().logo, logoBefore);
    EXPECT_EQ(saves(), savesBefore);

    // A picture chosen in the inspector's own view becomes the background.
    const QString file = QDir(documents.path()).filePath("pitch.png");
    QImage pitch(96, 54, QImage::Format_RGB32);
    pitch.fill(Qt::darkGreen);
    ASSERT_TRUE(pitch.save(file));
    inspector->backgroundImage()->choosePicture(file);
    const auto background = PlaylistTitleSlideStyle::backgroundPicture(style());
    ASSERT_TRUE(background);
    EXPECT_EQ(background->size(), QSize(96, 54));

    // 12 % on the left, the title red, large text: in the style at once, the text moved in, and in the store.
    const auto title = [&] {
        // Measures the left edge of the layer that holds the title, as the margin moves that one.
        // Without a title layer it gives -1.
        for (const auto& item : canvas->layout->items())
            if (item.type == PlaylistTitleSlideLayoutType::Title)
                if (const auto layer = item.layer.lock())
                    return layer->superlayer()->frame().left();
        return -1.0;
    };
    const double leftBefore = title();
    // Setting the index only moves the control, so the handler for a user's choice is called after
    // it.
    inspector->marginLeft()->setCurrentIndex(inspector->marginLeft()->findText("12%"));
    inspector->marginChosen(inspector->marginLeft());
    EXPECT_EQ(style().marginLeft, 12);
    EXPECT_GT(title(), leftBefore);
    // The colour needs no such call: setting it on the well is enough to reach the style.
    inspector->headerColor()->setColor(Qt::red);
    EXPECT_EQ(style().titleColor, QColor(Qt::red));
    // The sizes are found by tag, and 3 is stored as "large".
    inspector->textFontSize()->setCurrentIndex(inspector->textFontSize()->findData(3));
    inspector->textFontSizeChosen();
    EXPECT_EQ(style().textFontSize, "large");
    // Compared with the count from before the edits, so the window's first save cannot pass for
    // this one.
    ASSERT_TRUE(waitUntil([&] { return saves() > savesBefore; }));
    const auto stored = PlaylistTitleSlidePreset::fetchAll();
    // The preset is found by the id of its style, as the fetch gives a list with no hint of which
    // one the window shows.
    const auto edited = std::find_if(stored.begin(), stored.end(),
        [&](const auto& preset) { return preset->configuration && preset->configuration->id == style().id; });
    ASSERT_NE(edited, stored.end());
    EXPECT_EQ((*edited)->configuration->marginLeft, 12);
    EXPECT_EQ((*edited)->configuration->titleColor, QColor(Qt::red));
    EXPECT_EQ((*edited)->configuration->textFontSize, "large");
}

TEST_F(TitleSlideInspector, AClickOnAnElementPicksItOnlyInThePresetWindow)
{
    spinEventLoop(50);
    // The layout is shown first so that its items have layers to be measured by `centreOf`.
    canvas->showLayout();
    const QPoint subtitle = centreOf(PlaylistTitleSlideLayoutType::Subtitle);
    ASSERT_FALSE(subtitle.isNull()) << "the first layout has a subtitle";
    QTest::mouseClick(canvas, Qt::LeftButton, {}, subtitle);
    EXPECT_EQ(inspector->tabView()->currentIndex(), 1);
    EXPECT_EQ(inspector->elementButton(1)->palette().color(QPalette::ButtonText), Appearance::shared().orange);

    // Outside every element: nothing changes.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(inspector->tabView()->currentIndex(), 1);

    // A canvas that is not the preset window's (the editor's preview) selects nothing.
    TitleSlidesMainView preview;
    preview.layout = canvas->layout;
    // With the same layout and the same size, a point means the same element on both canvases.
    preview.resize(canvas->size());
    preview.show();
    preview.showLayout();
    // The title's tab is opened first; if the preview's click did get through, the index would go
    // from 0 to 1.
    inspector->toggleElement(TitleSlidesInspectorViewController::title);
    QTest::mouseClick(&preview, Qt::LeftButton, {}, subtitle);
    EXPECT_EQ(inspector->tabView()->currentIndex(), 0);
    // Both canvases find the same element at that point, so the click was not ignored for having
    // missed.
    EXPECT_EQ(preview.elementAt(subtitle), canvas->elementAt(subtitle));
}
