/*
 * Wires a SubVideoView to a project and one highlight, then checks that the drawing overlay's host
 * sees the same entry and player, and that reporting edited drawings through the host marks the
 * project edited and raises the highlight's revision.
 */
#include "drawing/ui/DrawingView.h"
#include "drawing/ui/DrawingViewHost.h"
#include "project/ProjectDocument.h"
#include "tests/services/PreferencesTestSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SubVideoView.h"
#include "video/ui/PlayerViewCustom.h"

#include <gtest/gtest.h>

using SubVideoDrawingHostTest = PreferencesFixture;

TEST_F(SubVideoDrawingHostTest, theOverlayReachesTheEntryAndPlayerAndADrawingChangeIsAnEditOfTheProject)
{
    auto document = std::make_unique<ProjectDocument>();
    auto row = document->timeline()->addRow(QStringLiteral("Goal"), Qt::red, false);
    auto highlight = std::make_shared<Highlight>(row, 10, 20);
    row->mutableHighlights().push_back(highlight);
    SubVideoView view;
    // The view gets a plain pointer. It is declared after the document, so it is destroyed first
    // and the pointer stays valid throughout.
    view.setMainDocument(document.get());
    auto entry = std::make_shared<SubVideoHighlight>(highlight, 0);
    view.setCurrentHighlight(entry);
    const auto& host = view.drawingView()->subVideoView();
    ASSERT_TRUE(host);
    EXPECT_EQ(host->currentEntry(), entry);
    EXPECT_EQ(host->playerView(), static_cast<QWidget*>(view.subVideoPlayer()));
    // No frame yet: no field anywhere.
    EXPECT_FALSE(host->averageColor(false, QRectF(0, 0, 1, 1)));

    // The set-up may have marked the document edited, so the flag is cleared to leave
    // drawingsEdited as its sole cause.
    document->updateChangeCount(Document::ChangeType::changeCleared);
    ASSERT_FALSE(document->isDocumentEdited());
    const auto before = highlight->revision();
    host->drawingsEdited();
    // The project saves it with its next autosave, not only when the window closes.
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_GT(highlight->revision(), before);
    view.tearDown();
}
