// The scheme editor window's device menu: the outline it draws, the choice kept for the next window and the fit
// onto that device; and the File menu's revert and duplicate of a board.

#include "app/QorlDocumentController.h"
#include "app/ui/HighlightschemeWindowController.h"
#include "app/ui/SkinnedHighlightschemeWindows.h"
#include "platform/UndoManager.h"
#include "remote/iDeviceInformation.h"
#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/ui/HighlightschemeDeviceMenu.h"
#include "scheme/ui/HighlightschemeView.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"
#include "widgets/SkinnedAlert.h"

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using SchemeKeys = PreferenceIdentifier::Highlight;

// Both ends of a test clear the stored device and orientation, so no test starts with an outline
// another one left. Each alert's text goes into alertTexts and its first button is pressed from
// the event loop, which is why tests wait for the count of texts instead of answering the alert
// themselves.
struct SchemeEditorDevice : ::testing::Test {
    void SetUp() override
    {
        forget();
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alertTexts << alert.text();
            failIfLeftOpen(alert);
            // The press waits for the event loop, so the alert is not answered while the responder
            // is still running. The alert is also the timer's context object: if it is destroyed
            // first, the press is dropped and the captured reference is never used.
            QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
        });
    }
    void TearDown() override
    {
        // The responder holds a pointer to this fixture, so it has to go before the fixture does.
        SkinnedAlert::setTestResponder({});
        forget();
    }
    static void forget()
    {
        Preferences::remove(QString::fromLatin1(SchemeKeys::HighlightschemeLastDevice));
        Preferences::remove(QString::fromLatin1(SchemeKeys::HighlightschemeLastDeviceOrientation));
    }
    std::shared_ptr<HighlightschemeDocument> open()
    {
        auto document = std::make_shared<HighlightschemeDocument>();
        document->makeWindowControllers();
        document->showWindows();
        document->finishLoading();
        // EXPECT and not ASSERT, because ASSERT leaves the function with a plain return and this
        // one returns a document.
        EXPECT_TRUE(waitUntil([&] { return controller(*document).window()->isVisible(); }));
        return document;
    }
    static HighlightschemeWindowController& controller(HighlightschemeDocument& document)
    {
        return *SkinnedHighlightschemeWindows::windowController(document);
    }
    // The layout item of the device named `device`, in the window's device menu.
    static QAction* layout(HighlightschemeDocument& document, const QString& device, const QString& orientation)
    {
        // The menu has two levels: device entries, and in the submenu of each its layouts. The
        // device is matched by its shown text, the layout by its orientation key, so "landscape"
        // finds the item shown as "Landscape".
        QAction* menu = HighlightschemeDeviceMenu::find(controller(document).window());
        if (!menu || !menu->menu())
            return nullptr;
        for (QAction* entry : menu->menu()->actions()) {
            // Entries without a submenu can't hold layouts; the check also keeps the inner loop
            // from using a null menu.
            if (entry->text() != device || !entry->menu())
                continue;
            for (QAction* item : entry->menu()->actions()) {
                if (HighlightschemeDeviceMenu::orientation(item) == orientation)
                    return item;
            }
        }
        return nullptr;
    }
    static QAction* viewItem(HighlightschemeDocument& document, const char* name)
    {
        return controller(document).window()->findChild<QAction*>(QString::fromLatin1(name));
    }

    QStringList alertTexts;
};

TEST_F(SchemeEditorDevice, AChosenLayoutIsOutlinedTickedAndKeptForTheNextWindow)
{
    auto first = open();
    HighlightschemeView* canvas = controller(*first).canvas();
    EXPECT_FALSE(canvas->iDeviceBounds());
    QAction* item = layout(*first, QStringLiteral("iPad"), QStringLiteral("landscape"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Landscape"));
    item->trigger();
    ASSERT_TRUE(canvas->iDeviceBounds());
    // The outline is 25 lower than the layout's 648, so 1024 by 623; the width is taken whole.
    EXPECT_EQ(*canvas->iDeviceBounds(), QSizeF(1024, 648 - 25));
    QAction* device = HighlightschemeDeviceMenu::parentItem(item);
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(device->isChecked());
    EXPECT_TRUE(HighlightschemeDeviceMenu::find(controller(*first).window())->isChecked());

    // The dashed outline is drawn at that size: its right edge at x 1024 (inside the grown canvas).
    canvas->resize(1200, 800);
    const QImage image = canvas->grab().toImage();
    const QColor empty = canvas->palette().color(QPalette::Window);
    // True as soon as one pixel differs from the window colour. QRect's right and bottom are
    // inclusive, so QRect(1022, 300, 4, 10) covers x 1022 to 1025 and y 300 to 309. These are
    // image pixels, which equal widget units at a device pixel ratio of 1.
    const auto inked = [&](const QRect& area) {
        for (int x = area.left(); x <= area.right(); ++x) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                if (image.pixelColor(x, y) != empty)
                    return true;
            }
        }
        return false;
    };
    // Each edge has a thin strip across it, x 1022 to 1025 around 1024 and y 621 to 624 around
    // 623, and a wide area just beyond that must stay empty. Resizing to 1200 by 800 leaves room
    // for both areas.
    EXPECT_TRUE(inked(QRect(1022, 300, 4, 10)));
    EXPECT_FALSE(inked(QRect(1030, 300, 100, 10)));
    EXPECT_TRUE(inked(QRect(500, 621, 10, 4)));
    EXPECT_FALSE(inked(QRect(500, 630, 10, 100)));

    // Another layout replaces the tick; the new window restores the last choice.
    QAction* portrait = layout(*first, QStringLiteral("iPhone Plus"), QStringLiteral("portrait"));
    portrait->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(device->isChecked());
    EXPECT_TRUE(portrait->isChecked());
    EXPECT_EQ(*canvas->iDeviceBounds(), QSizeF(414, 623 - 25));

    auto second = open();
    ASSERT_TRUE(controller(*second).canvas()->iDeviceBounds());
    EXPECT_EQ(*controller(*second).canvas()->iDeviceBounds(), QSizeF(414, 598));
    EXPECT_TRUE(layout(*second, QStringLiteral("iPhone Plus"), QStringLiteral("portrait"))->isChecked());

    // The same layout again removes the outline and the stored choice.
    portrait->trigger();
    EXPECT_FALSE(canvas->iDeviceBounds());
    EXPECT_FALSE(portrait->isChecked());
    // The fallback is not empty, so a value that was merely missing could not pass for an emptied
    // one.
    EXPECT_TRUE(Preferences::getString(SchemeKeys::HighlightschemeLastDeviceOrientation, QStringLiteral("x")).isEmpty());
    auto third = open();
    EXPECT_FALSE(controller(*third).canvas()->iDeviceBounds());
    first->close();
    second->close();
    third->close();
}

TEST_F(SchemeEditorDevice, FitToDeviceBoundsResizesTheBoardOntoTheChosenDevice)
{
    auto document = open();
    auto button = addButton(*document->highlightscheme(), QStringLiteral("A"), QRectF(10, 10, 300, 100));
    viewItem(*document, "highlightschemeFitWithoutAspect")->trigger();
    ASSERT_TRUE(waitUntil([&] { return alertTexts.size() == 1; }));
    EXPECT_EQ(alertTexts.front(), QStringLiteral("Make sure you have iDevice bounds selected."));

    layout(*document, QStringLiteral("iPad"), QStringLiteral("portrait"))->trigger();
    viewItem(*document, "highlightschemeFitWithoutAspect")->trigger();
    // The button's far corner plus a margin of 10 gives 320 by 120, which is stretched to 768 by
    // 879. So x is 2.4 and y is 7.325, and the button ends up at (24, 73.25) with a size of 720 by
    // 732.5.
    const double x = 768.0 / 320, y = (904.0 - 25) / 120;
    EXPECT_EQ(button->rect(), QRectF(10 * x, 10 * y, 300 * x, 100 * y));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("resize to bounds"));
    // Time for a second alert to show up; the count must stay at one.
    spinEventLoop(20);
    EXPECT_EQ(alertTexts.size(), 1);
    document->close();
}

TEST_F(SchemeEditorDevice, RevertReadsTheFileAgainAndDuplicateOpensACopy)
{
    endSharedDocumentController();
    auto documents = std::make_unique<QorlDocumentController>();
    QTemporaryDir folder;
    auto document = open();
    auto& scheme = *document->highlightscheme();
    addButton(scheme, QStringLiteral("Kept"), QRectF(10, 10, 100, 30));
    const QString path = folder.filePath(QStringLiteral("Board.Qorlhighlightscheme"));
    bool saved = false;
    // The flag is read right after the call, so the callback has to run before saveAs returns.
    document->saveAs(path, [&saved](const std::optional<Error>& error) { saved = !error; });
    ASSERT_TRUE(saved);

    scheme.addNewButton(QStringLiteral("add button"), HighlightButtonType::Event, QStringLiteral("Added"), {}, true);
    ASSERT_EQ(scheme.storedHighlightButtons().size(), 2u);
    viewItem(*document, "revertDocumentToSaved")->trigger();
    ASSERT_TRUE(waitUntil([&] { return !document->isLoading(); }));
    // The same reference is used after the revert: the file is read back into the existing scheme
    // object, not into a new one.
    ASSERT_EQ(scheme.storedHighlightButtons().size(), 1u);
    EXPECT_EQ(scheme.storedHighlightButtons().front()->name(), QStringLiteral("Kept"));
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(document->undoManager()->canUndo());
    ASSERT_NE(scheme.searchReplace(), nullptr) << "the board can still be searched";

    const std::size_t before = documents->documents().size();
    viewItem(*document, "duplicateDocument")->trigger();
    ASSERT_EQ(documents->documents().size(), before + 1);
    auto copy = std::dynamic_pointer_cast<HighlightschemeDocument>(documents->documents().back());
    ASSERT_NE(copy, nullptr);
    // The second condition keeps the wait from ending on a copy that has no buttons yet.
    ASSERT_TRUE(waitUntil([&] { return !copy->isLoading() && !copy->highlightscheme()->storedHighlightButtons().empty(); }));
    EXPECT_TRUE(copy->fileUrl().isEmpty());
    EXPECT_EQ(copy->highlightscheme()->storedHighlightButtons().front()->name(), QStringLiteral("Kept"));
    EXPECT_TRUE(alertTexts.isEmpty());
    copy->close();
    document->close();

    // Without a file neither can be done: each says why.
    auto untitled = open();
    viewItem(*untitled, "revertDocumentToSaved")->trigger();
    viewItem(*untitled, "duplicateDocument")->trigger();
    ASSERT_TRUE(waitUntil([&] { return alertTexts.size() == 2; }));
    // Each is a message with the box's own OK, which answers it.
    EXPECT_TRUE(waitUntil([] { return !anAlertIsShown(); }));
    untitled->close();
    // The test's own controller goes last, after the documents opened here are closed.
    documents.reset();
}

} // namespace
