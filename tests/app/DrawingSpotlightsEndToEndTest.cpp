/*
 * Builds a drawing whose parts depend on one another through mouse, dialog and editor input, then
 * checks that the parts and their links survive a save and reopen. The spotlights must exist
 * before the flag and the connector, since the dialog edits one of them and the connector joins
 * the two. Checks made while the window is open read the stored drawing afresh through
 * storedOfKind, and waits cover the dialog and the editor, which may show later than the call that
 * asks for them. The window's scope closes before the package is read again.
 */
#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectSpotlight.h"
#include "drawing/DrawingObjectSpotlightConnector.h"
#include "drawing/DrawingObjectText.h"
#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingToolTextEditorViewController.h"
#include "drawing/ui/DrawingToolTextEditorWindowController.h"
#include "drawing/ui/DrawingView.h"
#include "drawing/ui/SpotlightFlagDialog.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/app/DrawingWindowSupport.h"
#include "tests/project/ProjectPackageSupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using P = PreferenceIdentifier;

// Collects the objects that cast to Kind, in the drawing's own order, looking at the first stored
// state of each. Objects of other kinds are passed over, and the result is empty when none match.
// The connector checks rely on that order being kept.
template <class Kind> std::vector<std::shared_ptr<Kind>> storedOfKind(const AnimatedDrawing& drawing)
{
    std::vector<std::shared_ptr<Kind>> found;
    for (const auto& object : drawing.objects) {
        if (auto kind = std::dynamic_pointer_cast<Kind>(object->objects.front()))
            found.push_back(kind);
    }
    return found;
}

// Whether some installed font has every character of the text, so that it shows as written and not as boxes.
bool drawableWithInstalledFonts(const QString& text)
{
    // Each character may be found in a different family, as one font needn't cover the whole text.
    // An empty text passes.
    const QStringList families = QFontDatabase::families();
    // Whole code points are tested, so a character that QString holds as a surrogate pair counts
    // as one and not as two halves.
    for (const char32_t character : text.toUcs4()) {
        const bool found = std::any_of(families.begin(), families.end(),
            [&](const QString& family) { return QFontMetrics(QFont(family)).inFontUcs4(character); });
        if (!found)
            return false;
    }
    return true;
}

} // namespace

// In a sub-video window: two spotlights placed with the mouse, a flag given to one in its dialog, the two joined
// with the connector tool, a text added and written in its editor window; the highlight plays; the window closes
// and the project opens again with all of it.
TEST(DrawingSpotlightsEndToEnd, SpotlightsAFlagAConnectorAndATextAreDrawnAndKept)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    // Set before the window opens, with the flag off, as the flag checked later is meant to come
    // from the dialog.
    Preferences::set(QString::fromLatin1(P::DrawingTool::SpotLight::DrawingToolSpotlightFlagV2), false);
    Preferences::set(QString::fromLatin1(P::DrawingTool::SpotLight::DrawingToolSpotlightPillarV2), true);
    const QString package = folder.filePath(QStringLiteral("Spotlights.Qorlproject"));
    {
        DrawingWindow window;
        window.open(folder, package);
        // An ASSERT that failed inside open() ended just that call, so the test leaves here before
        // using the window's members.
        if (::testing::Test::HasFatalFailure())
            return;
        DrawingView* overlay = window.overlay;
        const auto tool = overlay->drawingTool();
        const auto tagged = window.tagged;
        const auto useTool = [&](DrawingObjectType kind) { window.useTool(kind); };
        const auto at = [&](double x, double y) { return window.at(x, y); };
        // Fetches the stored drawing on each call, so a wait that calls it sees later changes. It
        // dereferences the drawing, which therefore must exist: the first use comes after the
        // ASSERT that checks for it.
        const auto shown
            = [&]() { return storedOfKind<DrawingObjectSpotlight>(*tagged->animatedDrawingInCurrentAngle()); };

        // Two spotlights where they are clicked.
        useTool(DrawingObjectType::spotlight);
        for (const auto& toolPoint : { QPointF(0.25, 0.3), QPointF(0.7, 0.45) })
            QTest::mouseClick(overlay, Qt::LeftButton, {}, at(toolPoint.x(), toolPoint.y()));
        ASSERT_TRUE(tagged->animatedDrawingInCurrentAngle());
        ASSERT_EQ(shown().size(), 2u);
        // Besides the position, this checks the order: the spotlight clicked first, at x 0.25, is
        // stored first.
        EXPECT_NEAR(shown()[0]->rect().center().x(), 0.25, 0.01);

        // The first one's flag, through its dialog.
        overlay->editSpotlightFlag(std::dynamic_pointer_cast<DrawingObjectSpotlight>(tool->objects().front()));
        SpotlightFlagDialog* dialog = nullptr;
        // The dialog is looked up again on each poll until it is both created and visible; the
        // lambda sets the outer pointer, which the key clicks below use.
        ASSERT_TRUE(waitUntil([&] {
            dialog = overlay->window()->findChild<SpotlightFlagDialog*>();
            return dialog && dialog->isVisible();
        }));
        // Two fields are filled and nothing is typed in a third, which is why the flag read back
        // at the end is "Keeper", "1" and an empty string.
        QTest::keyClicks(dialog->field(0), QStringLiteral("Keeper"));
        QTest::keyClicks(dialog->field(1), QStringLiteral("1"));
        dialog->findChild<QDialogButtonBox*>()->buttons().front()->click();
        // Either spotlight may carry the flag, so the check doesn't depend on the tool listing its
        // objects in the same order as the stored drawing.
        ASSERT_TRUE(waitUntil([&] { return shown()[0]->flag() || shown()[1]->flag(); }));

        // Joined: one spotlight, then the other.
        useTool(DrawingObjectType::spotlightConnector);
        // shown() runs once for the loop, so the connector being created can't change the list
        // while it is walked. The first spotlight clicked becomes the connector's start and the
        // second its end, as checked after reopening.
        for (const auto& spotlight : shown()) {
            const QPointF centre = spotlight->rect().center();
            QTest::mouseMove(overlay, at(centre.x(), centre.y()));
            QTest::mouseClick(overlay, Qt::LeftButton, {}, at(centre.x(), centre.y()));
        }
        // Two clicks make one connector, not one per click.
        ASSERT_EQ(storedOfKind<DrawingObjectSpotlightConnector>(*tagged->animatedDrawingInCurrentAngle()).size(), 1u);
        useTool(DrawingObjectType::none);

        // A text, written in its window.
        useTool(DrawingObjectType::text);
        QTest::mouseClick(overlay, Qt::LeftButton, {}, at(0.1, 0.85));
        DrawingToolTextEditorWindowController* editor = overlay->textEditor();
        ASSERT_TRUE(waitUntil([&] { return editor->isVisible(); }));
        QTextEdit* field = editor->contentViewController()->textField();
        QTest::keyClicks(field, QStringLiteral("High press"));
        // The alignment buttons are labelled with characters, so a label that no installed font
        // covers would show as boxes; the failure message prints the label concerned.
        for (QAbstractButton* segment : editor->alignment()->buttons())
            EXPECT_TRUE(drawableWithInstalledFonts(segment->text())) << segment->text().toStdString();
        // QButtonGroup finds a button by its id, not its position; id 1 must be the centred
        // alignment expected below.
        editor->alignment()->button(1)->click();
        // Escape closes the editor at once, with no wait, and has to keep what was typed: the
        // stored text is compared next.
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_FALSE(editor->isVisible());
        const auto texts = storedOfKind<DrawingObjectText>(*tagged->animatedDrawingInCurrentAngle());
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts.front()->text(), QStringLiteral("High press"));
        EXPECT_EQ(texts.front()->alignment(), DrawingObjectTextAlignment::center);
        useTool(DrawingObjectType::none);
        tool->deselectAll();
        overlay->update();

        const QString screenshots = qEnvironmentVariable("QUORLANE_SCREENSHOTS");
        if (!screenshots.isEmpty()) {
            // Gives the view time to repaint without the selection before it is grabbed; runs
            // without screenshots skip the delay.
            spinEventLoop(300);
            window.windowController->window()->grab().save(
                QDir(screenshots).filePath(QStringLiteral("drawing-spotlights.png")));
        }

        // It plays with them.
        window.view->togglePlayback();
        // Half a second of playback between the two toggles. No position is checked here; the
        // drawing just has to come through it intact for the save that follows.
        spinEventLoop(500);
        window.view->togglePlayback();
        window.closeSaved();
    }
    // Lets events left over from the closed window run before the package is opened again.
    spinEventLoop(50);

    auto reopened = projecttest::open(package);
    ASSERT_TRUE(reopened.document);
    ASSERT_TRUE(reopened.timelineLoaded);
    auto drawing
        = reopened.document->timeline()->storedRows().front()->highlights().front()->animatedDrawingInCurrentAngle();
    ASSERT_TRUE(drawing);
    const auto spotlights = storedOfKind<DrawingObjectSpotlight>(*drawing);
    ASSERT_EQ(spotlights.size(), 2u);
    EXPECT_TRUE(spotlights[0]->flag() || spotlights[1]->flag());
    // Takes whichever spotlight has the flag; the check just above makes sure that the second has
    // it if the first doesn't.
    const auto flagged = spotlights[0]->flag() ? spotlights[0] : spotlights[1];
    EXPECT_EQ(flagged->flagInfo(), (QStringList { "Keeper", "1", "" }));
    const auto connectors = storedOfKind<DrawingObjectSpotlightConnector>(*drawing);
    ASSERT_EQ(connectors.size(), 1u);
    // The connector refers to its ends by id, so the ids must be unchanged by saving, and the
    // spotlights must come back in the order in which they were joined.
    EXPECT_EQ(connectors.front()->objectStartUUID, spotlights[0]->uniqueID);
    EXPECT_EQ(connectors.front()->objectEndUUID, spotlights[1]->uniqueID);
    const auto texts = storedOfKind<DrawingObjectText>(*drawing);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts.front()->text(), QStringLiteral("High press"));
    reopened.document->close();
}
