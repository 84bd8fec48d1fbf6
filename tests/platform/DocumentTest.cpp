/*
 * Checks how a document derives its edited state from its undo manager and how it handles its file
 * name. Registrations, undos and redos move the document relative to a saved point, which
 * changeCleared sets to the current state and a token sets to an earlier one. The document is
 * edited whenever it is away from that point or the point has dropped out of the history. Most
 * tests drive this through set(), which registers its own inverse.
 */
#include "platform/Document.h"
#include "platform/UndoManager.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct DocumentTest : ::testing::Test {
    Document document;
    // Has to stay below document: members are initialised in declaration order, and this reference
    // is obtained from it.
    UndoManager& undo = *document.undoManager();
    int value = 0;

    // With event grouping off, a lone registration forms its own step, so undo() right after set()
    // reverts just that edit without an event loop turn.
    void SetUp() override { undo.setGroupsByEvent(false); }
    // An edit that does, undoes and redoes, as model code writes them.
    void set(int newValue)
    {
        const int old = value;
        undo.registerUndo(this, [this, old] { set(old); });
        value = newValue;
    }
};

} // namespace

TEST_F(DocumentTest, editedStateFollowsUndoRedoAndTheSavedPoint)
{
    std::vector<bool> editedChanges;
    QObject::connect(
        &document, &Document::documentEditedChanged, [&](bool edited) { editedChanges.push_back(edited); });
    EXPECT_FALSE(document.isDocumentEdited());

    set(1);
    EXPECT_TRUE(document.isDocumentEdited()) << "a registration is a change done";
    undo.undo();
    EXPECT_FALSE(document.isDocumentEdited()) << "undo back to the saved point is clean";
    undo.redo();
    EXPECT_TRUE(document.isDocumentEdited());
    // The signal reports transitions only: edit, undo and redo give true, false, true, and the
    // clean starting state emits nothing.
    EXPECT_EQ(editedChanges, (std::vector<bool> { true, false, true }));

    document.updateChangeCount(Document::ChangeType::changeCleared); // saved
    EXPECT_FALSE(document.isDocumentEdited());
    set(2);
    set(3);
    undo.undo();
    undo.undo();
    EXPECT_FALSE(document.isDocumentEdited()) << "two undos back to the state that was saved";
    // Goes from the saved value 1 back to 0, so being behind the saved point counts as edited just
    // as being ahead does.
    undo.undo();
    EXPECT_TRUE(document.isDocumentEdited()) << "undone past the saved point";
    undo.redo();
    EXPECT_FALSE(document.isDocumentEdited());
}

TEST_F(DocumentTest, savedPointReplacedByANewEditStaysEdited)
{
    set(1);
    document.updateChangeCount(Document::ChangeType::changeCleared);
    undo.undo();
    set(2); // the saved state (1) can no longer be reached
    // Saved one step in, undone to zero, then edited to one step again: a bare counter would match
    // the saved point although the value is 2, not 1. The saved point must be forgotten when its
    // redo step is discarded, and only a new save brings the clean state back.
    EXPECT_TRUE(document.isDocumentEdited());
    undo.undo();
    EXPECT_TRUE(document.isDocumentEdited());
    undo.redo();
    EXPECT_TRUE(document.isDocumentEdited());
    document.updateChangeCount(Document::ChangeType::changeCleared);
    EXPECT_FALSE(document.isDocumentEdited());
}

TEST_F(DocumentTest, oneStepCountsOnceAndExplicitChangesCount)
{
    undo.beginUndoGrouping();
    set(1);
    set(2);
    set(3);
    // Closing the group makes the three registrations one step, so the single undo below takes the
    // value from 3 to 0.
    undo.endUndoGrouping();
    undo.undo();
    EXPECT_FALSE(document.isDocumentEdited()) << "three registrations of one step are one change";

    document.updateChangeCount(Document::ChangeType::changeDone);
    EXPECT_TRUE(document.isDocumentEdited());
    document.updateChangeCount(Document::ChangeType::changeUndone);
    EXPECT_FALSE(document.isDocumentEdited());

    // set(4) still changes the value, but its registration is ignored, so the document hears of no
    // change.
    undo.disableUndoRegistration();
    set(4);
    undo.enableUndoRegistration();
    EXPECT_FALSE(document.isDocumentEdited()) << "nothing registered, nothing counted";
}

TEST_F(DocumentTest, changeReportedFromInsideAnUndoIsPartOfIt)
{
    set(1);
    // Puts a second step on the stack whose undo itself reports a change. The count must go 2, 1,
    // 0 over the two undos; counting the nested changeDone separately would leave the document
    // edited.
    undo.registerUndo(this, [this] { document.updateChangeCount(Document::ChangeType::changeDone); });
    undo.undo();
    undo.undo();
    EXPECT_FALSE(document.isDocumentEdited());
}

TEST(DocumentFileTest, fileNameTypeAndDisplayName)
{
    Document document;
    EXPECT_EQ(document.fileUrl(), "");
    EXPECT_EQ(document.displayName(), "Untitled");

    int fileChanges = 0;
    QObject::connect(&document, &Document::fileUrlChanged, [&] { ++fileChanges; });
    // The path is normalised before it is stored, so setting the plain form further down is no
    // change and the signal count stays at 1.
    document.setFileUrl("/tmp/matches/../matches/Cup final.qorl");
    document.setFileType("Quorlane project");
    EXPECT_EQ(document.fileUrl(), "/tmp/matches/Cup final.qorl");
    EXPECT_EQ(document.fileType(), "Quorlane project");
    EXPECT_EQ(document.displayName(), "Cup final");
    document.setFileUrl("/tmp/matches/Cup final.qorl");
    EXPECT_EQ(fileChanges, 1);

    document.setFileUrl({});
    EXPECT_EQ(document.displayName(), "Untitled");
}

TEST(DocumentGroupingTest, anEditAfterASaveInTheSameEventTurnMarksTheDocumentEdited)
{
    Document document; // groups by event: both edits below join one step
    UndoManager& undo = *document.undoManager();
    int value = 0;
    undo.registerUndo(&value, [&] { value = 0; });
    value = 1;
    document.updateChangeCount(Document::ChangeType::changeCleared); // saved
    EXPECT_FALSE(document.isDocumentEdited());

    undo.registerUndo(&value, [&] { value = 1; });
    value = 2;
    // The step is still open here, so the edited state must react to the registration itself and
    // not wait for the step to close.
    EXPECT_TRUE(document.isDocumentEdited()) << "the second edit is not on disk";
    spinEventLoop(10); // the step closes
    // Both callbacks run, newest first, taking the value from 2 through 1 to 0. The saved value 1
    // lies inside the step, where undo cannot stop.
    undo.undo();
    EXPECT_TRUE(document.isDocumentEdited()) << "undoing the step goes past the saved state";
}

// A write that began at some state and ends later marks exactly that state saved.

TEST_F(DocumentTest, ChangesAfterTheSnapshotKeepTheDocumentEditedUntilUndone)
{
    set(1);
    const quint64 written = document.changeCountToken();
    set(2); // while the write runs
    // The saved point lands on value 1, one step behind the current 2, so a single undo reaches
    // it.
    document.updateChangeCountWithToken(written);
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_TRUE(document.hasUnautosavedChanges());
    undo.undo();
    EXPECT_FALSE(document.isDocumentEdited()) << "back at what was written";
}

TEST_F(DocumentTest, AWrittenStateThatCanNoLongerBeReachedLeavesTheDocumentEdited)
{
    set(1);
    const quint64 written = document.changeCountToken();
    undo.undo();
    set(3); // replaces the written state in the history
    document.updateChangeCountWithToken(written);
    EXPECT_TRUE(document.isDocumentEdited());
    undo.undo();
    EXPECT_TRUE(document.isDocumentEdited());
    undo.redo();
    EXPECT_TRUE(document.isDocumentEdited());
}

TEST_F(DocumentTest, TheCurrentStateWrittenIsClean)
{
    set(1);
    set(2);
    document.updateChangeCountWithToken(document.changeCountToken());
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_FALSE(document.hasUnautosavedChanges());
    undo.undo();
    EXPECT_TRUE(document.isDocumentEdited());
    undo.redo();
    EXPECT_FALSE(document.isDocumentEdited());
}
