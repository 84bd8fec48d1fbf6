/*
 * Checks saves that end after the document has moved on. A test takes changeCountToken() where a
 * write would start, edits or undoes, then passes the token to updateChangeCountWithToken(). The
 * edited state must then be measured from the token's state, not from the current one. No file is
 * written; the token alone stands for the write.
 */
#include "platform/Document.h"
#include "platform/UndoManager.h"

#include <gtest/gtest.h>

namespace {

// A write that began at some state and ends later marks exactly that state saved.
struct DocumentSaveToken : ::testing::Test {
    Document document;
    UndoManager& undo = *document.undoManager();
    int value = 0;

    void SetUp() override { undo.setGroupsByEvent(false); }
    void set(int newValue)
    {
        const int old = value;
        // Registered for undo and redo alike: when undo runs this, set(old) registers the reverse
        // edit, which becomes the redo step.
        undo.registerUndo(this, [this, old] { set(old); });
        value = newValue;
    }
};

} // namespace

TEST_F(DocumentSaveToken, ChangesAfterTheSnapshotKeepTheDocumentEditedUntilUndone)
{
    set(1);
    const quint64 written = document.changeCountToken();
    set(2); // while the write runs
    document.updateChangeCountWithToken(written);
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_TRUE(document.hasUnautosavedChanges());
    undo.undo();
    EXPECT_FALSE(document.isDocumentEdited()) << "back at what was written";
}

TEST_F(DocumentSaveToken, AWrittenStateThatCanNoLongerBeReachedLeavesTheDocumentEdited)
{
    set(1);
    const quint64 written = document.changeCountToken();
    // The value goes 1, 0, 3. State 3 lies one step from the start just as state 1 did, so depth
    // alone cannot identify what was written.
    undo.undo();
    set(3); // replaces the written state in the history
    document.updateChangeCountWithToken(written);
    EXPECT_TRUE(document.isDocumentEdited());
    undo.undo();
    EXPECT_TRUE(document.isDocumentEdited());
    undo.redo();
    EXPECT_TRUE(document.isDocumentEdited());
}

TEST_F(DocumentSaveToken, TheCurrentStateWrittenIsClean)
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
