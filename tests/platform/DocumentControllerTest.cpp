/*
 * Drives a document controller through opening, reopening, duplicating, saving, autosaving and
 * closing, with small text notes stored as a file or as a folder. The fixture registers the note
 * types and points the standard defaults at a store in a temporary folder, so recent documents
 * start empty for each test. Flags on a note make its next write fail, kill the process or refuse
 * a close, and the tests then compare the document's state with what is on disk. Most operations
 * answer before they return; late reading and background duplication need the event loop to turn.
 */
#include "platform/DocumentController.h"
#include "platform/Document.h"
#include "platform/PrivateFiles.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "tests/common/OtherUser.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as an empty string, so comparing with a non-empty text also
// proves that the file exists.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The ASSERT leaves this helper, not the calling test, which goes on with its failure recorded.
void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// A plain text file, or a folder holding "content.txt" for the package type.
class NoteDocument : public Document {
public:
    QString text;
    // For a file note the error comes in place of the data; for a package it comes after the first
    // three characters are written.
    bool failWrites = false;
    bool dieWhileWriting = false;
    bool refuseClose = false;
    int windowsShown = 0;

    NoteDocument() { undoManager()->setGroupsByEvent(false); } // every edit its own step, without an event loop

    // Undo calls setText again, which registers the text it replaces in turn, so the same path
    // serves redo.
    void setText(const QString& newText)
    {
        const QString old = text;
        undoManager()->registerUndo(this, [this, old] { setText(old); });
        text = newText;
    }

    std::optional<Error> readFromUrl(const QString& path, const QString&) override
    {
        // One reader serves both storage kinds: a folder is read through its content.txt, anything
        // else directly. An empty package therefore fails with the note's own error.
        const QString file = QFileInfo(path).isDir() ? path + "/content.txt" : path;
        if (!QFileInfo::exists(file))
            return Error("The note has no content.");
        setText(readText(file)); // not undoable: reading runs with registration off
        return std::nullopt;
    }
    // The contents of a note stored as a single file. The note hands over bytes and never sees the
    // path they are written to.
    Expected<QByteArray> dataOfType(const QString&) override
    {
        if (dieWhileWriting)
            ::_exit(0); // the process killed in the middle of the save, its temporary made
        if (failWrites)
            return Error("The disk is full.");
        return text.toUtf8();
    }
    // The contents of a package, written into the folder at path. Text goes out in two parts so
    // that a failure leaves a real half: "possession" stops after "pos".
    std::optional<Error> writeToUrl(const QString& path, const QString&) override
    {
        const QString file = path + "/content.txt";
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Error(out.errorString());
        out.write(text.left(3).toUtf8()); // a write that breaks off half-way
        if (dieWhileWriting) {
            // _exit runs no destructors, so without the flush the three characters could be lost
            // in QFile's buffer and the half-written file would be empty.
            out.flush();
            ::_exit(0); // the process killed in the middle of the save
        }
        if (failWrites)
            return Error("The disk is full.");
        out.write(text.mid(3).toUtf8());
        return std::nullopt;
    }
    void showWindows() override { ++windowsShown; }
    // Answers at once, so closing documents of this type finishes before the call that asked for
    // it returns.
    void canClose(std::function<void(bool)> completion) override { completion(!refuseClose); }
};

// A note whose reading ends on a later turn of the event loop, as a project's timeline file does.
class LateNoteDocument : public NoteDocument {
public:
    void readFromUrlInBackground(const QString& path, const QString& typeName, ReadCompletion completion) override
    {
        // Set before the reading starts, so that a lookup by path finds the document while it is
        // still being read.
        setFileUrl(path);
        // The timer has no context object, so the lambda runs even if the document is gone by
        // then. The QPointer turns null in that case, and completion still gets its one call, with
        // an error.
        QTimer::singleShot(0, [self = QPointer<LateNoteDocument>(this), path, typeName, completion] {
            if (!self || self->isClosed())
                completion(Error("Closed while reading."));
            else
                completion(self->readFromUrl(path, typeName));
        });
    }
};

// Members are destroyed in reverse order, so the temporary folder, declared first, outlives the
// defaults stored in it and the controller.
struct DocumentControllerTest : ::testing::Test {
    QTemporaryDir temporary;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    DocumentController controller;
    QDir folder; // the notes, alone in a folder of their own

    void SetUp() override
    {
        ASSERT_TRUE(QDir(temporary.path()).mkdir("notes"));
        // The canonical path has no symbolic links in it, so paths built from folder can be
        // compared directly with those the controller returns.
        folder = QDir(QDir(temporary.path()).canonicalPath() + "/notes");
        // The shared controller has to be the fixture's own, or code that goes through shared()
        // would act on another one than the tests inspect.
        ASSERT_EQ(&DocumentController::shared(), &controller);
        UserDefaults::setStandardForTesting(defaults);
        const auto factory = [] { return std::make_shared<NoteDocument>(); };
        // Registered first, "Note" is the type an untitled document gets when none is named.
        controller.registerDocumentType({ "Note", { "note" }, DocumentController::Storage::file, factory });
        controller.registerDocumentType(
            { "Note package", { "notepkg" }, DocumentController::Storage::package, factory });
        controller.registerDocumentType({ "Late note", { "latenote" }, DocumentController::Storage::file,
            [] { return std::make_shared<LateNoteDocument>(); } });
    }
    // The standard defaults must not go on using a store whose temporary folder is about to be
    // removed.
    void TearDown() override { UserDefaults::setStandardForTesting(nullptr); }

    // A file of the analyst's outside the notes' folder that only they may read, holding "secret".
    QString privateFile()
    {
        const QString path = temporary.filePath("private.txt");
        writeText(path, "secret");
        // Owner read and write is mode 0600, which tests check afterwards to see that no save
        // changed the mode through a link.
        EXPECT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        return path;
    }

    QString makeNote(const QString& name, const QString& text = "kick-off")
    {
        const QString path = folder.filePath(name);
        writeText(path, text);
        return path;
    }

    struct Opened {
        std::shared_ptr<NoteDocument> document;
        bool alreadyOpen = false;
        std::optional<Error> error;
    };
    // Works only for types that finish reading before openDocument returns. The completion writes
    // to locals of this function, so a late note would call it after they are gone; those tests
    // call the controller themselves.
    Opened open(const QString& path, bool display = false)
    {
        Opened result;
        bool called = false;
        controller.openDocument(path, display, [&](std::shared_ptr<Document> document, bool alreadyOpen, auto error) {
            called = true;
            // The cast gives null both for a failed open and for a document that is not a note, so
            // a test that gets a document knows its type as well.
            result = { std::dynamic_pointer_cast<NoteDocument>(document), alreadyOpen, error };
        });
        EXPECT_TRUE(called);
        return result;
    }
};

} // namespace

TEST_F(DocumentControllerTest, opensByExtensionOnceAndUnedited)
{
    int changes = 0;
    QObject::connect(&controller, &DocumentController::documentsChanged, [&] { ++changes; });
    // The upper-case extension must match the registered "note".
    const QString path = makeNote("Cup final.NOTE");

    const Opened first = open(path, true);
    ASSERT_TRUE(first.document) << first.error->localizedDescription().toStdString();
    EXPECT_FALSE(first.alreadyOpen);
    EXPECT_EQ(first.document->text, "kick-off");
    EXPECT_EQ(first.document->fileType(), "Note");
    EXPECT_EQ(first.document->fileUrl(), path);
    EXPECT_FALSE(first.document->isDocumentEdited()) << "reading is not an edit";
    EXPECT_FALSE(first.document->undoManager()->canUndo()) << "reading is not undoable";
    EXPECT_EQ(first.document->windowsShown, 1);

    // The same file by another spelling and through a symbolic link.
    QFile::link(path, folder.filePath("link.note"));
    // The first spelling goes through "." and "..", the second through the link. Each open asks
    // for display, so windowsShown goes from 1 to 3.
    for (const QString& again : { folder.path() + "/./../notes/Cup final.NOTE", folder.filePath("link.note") }) {
        const Opened second = open(again, true);
        EXPECT_EQ(second.document, first.document) << again.toStdString();
        EXPECT_TRUE(second.alreadyOpen);
    }
    EXPECT_EQ(first.document->windowsShown, 3) << "opening again brings the open one forward";
    EXPECT_EQ(controller.documents().size(), 1u);
    EXPECT_EQ(controller.documentForUrl(folder.filePath("link.note")), first.document);
    // One signal for the document added; finding an open document changes no list and sends none.
    EXPECT_EQ(changes, 1);
}

TEST_F(DocumentControllerTest, openingFailsWithAMessageNamingTheFile)
{
    makeNote("lineup.txt");
    // The kinds are crossed on purpose: a plain file with the package extension here, and below a
    // folder with the extension of a file type.
    makeNote("plain.notepkg");
    folder.mkdir("folder.note");
    folder.mkdir("empty.notepkg");
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        { "lineup.txt",
            "The document “lineup.txt” could not be opened because documents of this kind are not supported." },
        { "missing.note", "The document “missing.note” could not be opened because it does not exist." },
        { "plain.notepkg", "The document “plain.notepkg” could not be opened because it is not a folder." },
        { "folder.note", "The document “folder.note” could not be opened because it is a folder." },
        { "empty.notepkg", "The note has no content." }, // the document's own reading error, unchanged
    };
    for (const auto& test : cases) {
        const Opened opened = open(folder.filePath(test.name));
        EXPECT_FALSE(opened.document) << test.name;
        ASSERT_TRUE(opened.error) << test.name;
        EXPECT_EQ(opened.error->localizedDescription(), QString::fromUtf8(test.message));
    }
    // A failed open must leave no trace, neither an open document nor a recent entry.
    EXPECT_TRUE(controller.documents().empty());
    EXPECT_TRUE(controller.recentDocumentUrls().isEmpty());
}

// A reading that ends later: the document is open and shown while it reads (a quit closes it), and the completion
// comes when it ends. One that fails closes the document and is not noted as recent.
TEST_F(DocumentControllerTest, aReadingThatEndsLaterKeepsTheDocumentOpenMeanwhile)
{
    struct Ended {
        bool called = false;
        std::shared_ptr<Document> document;
        std::optional<Error> error;
    };
    // The completion keeps a reference to ended, so each Ended has to live until its reading has
    // finished; the test waits for that every time.
    const auto openLate = [&](const QString& path, Ended& ended) {
        controller.openDocument(path, true, [&ended](std::shared_ptr<Document> document, bool, auto error) {
            ended = { true, std::move(document), error };
        });
    };

    const QString path = makeNote("Derby.latenote");
    Ended ended;
    openLate(path, ended);
    // The loop has not turned since the open, so the reading cannot have ended, yet the document
    // is already listed and shown.
    EXPECT_FALSE(ended.called);
    ASSERT_EQ(controller.documents().size(), 1u);
    const auto reading = std::dynamic_pointer_cast<NoteDocument>(controller.documents().front());
    EXPECT_EQ(reading->windowsShown, 1);
    EXPECT_EQ(controller.documentForUrl(path), reading) << "a second open finds it";
    ASSERT_TRUE(waitUntil([&] { return ended.called; }));
    EXPECT_EQ(ended.document, reading);
    EXPECT_FALSE(ended.error);
    EXPECT_EQ(reading->text, "kick-off");
    EXPECT_EQ(reading->windowsShown, 1) << "shown once";
    EXPECT_FALSE(reading->isDocumentEdited());
    EXPECT_EQ(controller.recentDocumentUrls(), QStringList { path });
    reading->close();

    // The file is gone by the time it is read.
    const QString gone = makeNote("Gone.latenote");
    Ended failed;
    openLate(gone, failed);
    // Removed after the open has accepted the path but before the loop turns, so it is the reading
    // that fails, with the note's own message.
    QFile::remove(gone);
    ASSERT_TRUE(waitUntil([&] { return failed.called; }));
    EXPECT_FALSE(failed.document);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->localizedDescription(), "The note has no content.");
    EXPECT_TRUE(controller.documents().empty());

    // Closed while it reads (a quit).
    Ended closed;
    openLate(makeNote("Closed.latenote"), closed);
    // The timer is still pending here. When it fires it finds the document closed or gone, and the
    // caller still hears of it through an error.
    controller.closeAllDocuments();
    EXPECT_TRUE(controller.documents().empty());
    ASSERT_TRUE(waitUntil([&] { return closed.called; }));
    EXPECT_FALSE(closed.document);
    EXPECT_TRUE(closed.error);
    // Still the first note alone: neither the failed reading nor the closed one was noted.
    EXPECT_EQ(controller.recentDocumentUrls(), QStringList { path });
}

TEST_F(DocumentControllerTest, reopenReadsAnotherCopyAsTheDocumentOfItsFile)
{
    const QString path = makeNote("match.note", "saved");
    const QString copy = makeNote("autosaved copy.note", "saved and edited");
    std::shared_ptr<Document> reopened;
    // The first path is the file the document belongs to, the second the copy its text is read
    // from.
    controller.reopenDocument(path, copy, false, [&](std::shared_ptr<Document> document, bool alreadyOpen, auto) {
        reopened = document;
        EXPECT_FALSE(alreadyOpen);
    });
    ASSERT_TRUE(reopened);
    EXPECT_EQ(std::static_pointer_cast<NoteDocument>(reopened)->text, "saved and edited");
    EXPECT_EQ(reopened->fileUrl(), path);
    EXPECT_TRUE(reopened->isDocumentEdited()) << "its own file lacks what the copy holds";
    EXPECT_TRUE(controller.recentDocumentUrls().isEmpty());
    // Opening the file's own path has to find the reopened document, not read the older "saved"
    // text into a second one.
    EXPECT_EQ(open(path).document, reopened);
}

TEST_F(DocumentControllerTest, untitledDocumentsOfTheDefaultOrANamedType)
{
    auto untitled = controller.openUntitledDocument(false);
    ASSERT_TRUE(untitled);
    EXPECT_EQ(untitled.value()->fileType(), "Note");
    EXPECT_EQ(untitled.value()->fileUrl(), "");
    EXPECT_EQ(controller.documents().size(), 1u);

    // makeUntitledDocument hands the document to the caller without listing it, unlike
    // openUntitledDocument above, so the count stays at 1.
    auto package = controller.makeUntitledDocument("Note package");
    ASSERT_TRUE(package);
    EXPECT_EQ(package.value()->fileType(), "Note package");
    EXPECT_EQ(controller.documents().size(), 1u) << "made, not added";

    auto unknown = controller.makeUntitledDocument("Spreadsheet");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().localizedDescription(), "A new document of the kind “Spreadsheet” could not be made.");
}

TEST_F(DocumentControllerTest, recentDocumentsAreMostRecentFirstBoundedAndExisting)
{
    controller.setMaximumRecentDocumentCount(3);
    std::vector<QString> paths;
    for (const char* name : { "a.note", "b.note", "c.note", "d.note" })
        paths.push_back(makeNote(name));
    for (const QString& path : paths)
        ASSERT_TRUE(open(path).document);
    // Four opens with a limit of 3: d, c and b remain, newest first, and a has dropped off the
    // end.
    EXPECT_EQ(controller.recentDocumentUrls(), (QStringList { paths[3], paths[2], paths[1] }));

    open(paths[1]); // already open: not noted again
    // From d, c, b, noting c moves it to the front and gives c, d, b, still three entries.
    controller.noteNewRecentDocumentUrl(paths[2]);
    EXPECT_EQ(controller.recentDocumentUrls(), (QStringList { paths[2], paths[3], paths[1] })) << "moved, not doubled";
    EXPECT_EQ(defaults->arrayForKey(DocumentController::recentDocumentsKey)->size(), 3);

    // The list is not told of the removal; asking for it again must leave out a file that no
    // longer exists.
    QFile::remove(paths[3]);
    EXPECT_EQ(controller.recentDocumentUrls(), (QStringList { paths[2], paths[1] }));

    controller.clearRecentDocuments();
    EXPECT_TRUE(controller.recentDocumentUrls().isEmpty());
    // Clearing removes the key itself and does not store an empty list.
    EXPECT_FALSE(defaults->hasStoredValue(DocumentController::recentDocumentsKey));
}

TEST_F(DocumentControllerTest, closeAllStopsAtADocumentThatRefuses)
{
    const auto first = open(makeNote("1.note")).document;
    const auto refusing = open(makeNote("2.note")).document;
    const auto last = open(makeNote("3.note")).document;
    refusing->refuseClose = true;

    // Left empty until the completion runs, so a completion that never came differs from an answer
    // of false.
    std::optional<bool> allClosed;
    controller.closeAllDocuments([&](bool all) { allClosed = all; });
    EXPECT_EQ(allClosed, false);
    EXPECT_TRUE(first->isClosed());
    EXPECT_FALSE(refusing->isClosed());
    EXPECT_FALSE(last->isClosed()) << "a refusal stops the closing";
    // Closing goes in the order of opening: 1 closes, 2 refuses, and 3 stays open because the
    // closing ended there.
    EXPECT_EQ(controller.documents(), (std::vector<std::shared_ptr<Document>> { refusing, last }));

    refusing->refuseClose = false;
    allClosed.reset();
    controller.closeAllDocuments([&](bool all) { allClosed = all; });
    EXPECT_EQ(allClosed, true);
    EXPECT_TRUE(controller.documents().empty());
}

TEST_F(DocumentControllerTest, removedDocumentOutlivesItsOwnClose)
{
    // The Opened value dies at the end of this statement and its reference with it, so the weak
    // pointer shows how long the controller keeps the document.
    std::weak_ptr<Document> weak = open(makeNote("1.note")).document;
    Document* document = weak.lock().get(); // the controller holds the only reference
    document->close();
    EXPECT_TRUE(controller.documents().empty());
    // close is a member function, so giving up the last reference inside it would destroy the
    // object it runs on. The release has to wait for a later turn of the loop.
    EXPECT_FALSE(weak.expired()) << "still alive inside its own close";
    EXPECT_TRUE(waitUntil([&] { return weak.expired(); }));
}

TEST_F(DocumentControllerTest, savingWritesAtomicallyAndAFailedWriteChangesNothing)
{
    const QString path = makeNote("match.note", "first half");
    const auto document = open(path).document;
    document->setText("second half");
    ASSERT_TRUE(document->isDocumentEdited());

    document->failWrites = true;
    std::optional<Error> error;
    document->save([&](const std::optional<Error>& e) { error = e; });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription(), "The disk is full.");
    EXPECT_TRUE(document->isDocumentEdited());
    // A failed save must leave both marks set, or a later autosave or close could take the lost
    // change for written.
    EXPECT_TRUE(document->hasUnautosavedChanges());
    EXPECT_EQ(readText(path), "first half") << "the old file is intact";
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), (QStringList { "match.note" }))
        << "no temporary file is left behind";

    document->failWrites = false;
    // Starts as an error so that an empty value afterwards proves two things: the completion was
    // called, and it reported success. Later tests use the same start value.
    error = Error("not called");
    document->save([&](const std::optional<Error>& e) { error = e; });
    EXPECT_FALSE(error);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(readText(path), "second half");
    // The note was created with the process's default mode, and replacing the file must not narrow
    // it to the owner. The check relies on a umask that lets others read.
    EXPECT_EQ(QFile::permissions(path) & QFile::ReadOther, QFile::ReadOther) << "not left private to the owner";

    // Save as moves the document; the new place heads the recent documents.
    const QString moved = folder.filePath("match copy.note");
    document->saveAs(moved);
    EXPECT_EQ(document->fileUrl(), moved);
    EXPECT_EQ(controller.documentForUrl(moved), document);
    // value(0) gives an empty string for an empty list, so a missing entry fails the comparison
    // without an out-of-range access.
    EXPECT_EQ(controller.recentDocumentUrls().value(0), moved);

    // An untitled document has nowhere to go yet.
    auto untitled = controller.makeUntitledDocument();
    error.reset();
    untitled.value()->save([&](const std::optional<Error>& e) { error = e; });
    ASSERT_TRUE(error);
    EXPECT_EQ(
        error->localizedDescription(), "The document “Untitled” could not be saved because it has no location yet.");
}

// Saves killed before their rename leave their temporaries; the next save of the file removes them (and only
// them: a file of another pattern beside it stays).
TEST_F(DocumentControllerTest, aSaveRemovesTheTemporariesOfKilledSaves)
{
    const QString path = makeNote("board.note", "first half");
    const auto document = open(path).document;
    document->setText("second half");
    for (int kill = 0; kill < 3; ++kill) {
        // The child works on its own copy of the document, so dieWhileWriting and the broken-off
        // save leave the parent's document as it was.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The note ends the child with status 0 from within the save. Had save returned, the
            // child would exit with 1 and the parent's status check would fail.
            document->dieWhileWriting = true;
            document->save({});
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child died in its save";
    }
    // Each killed save removed the temporary of the one before it; the last one's stays.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden).size(), 2) << "the last killed save left its temporary";
    // It begins with ".board.note." as the temporaries do, so a clean-up that matched the
    // beginning alone would take it too.
    writeText(folder.filePath(".board.note.notes"), "not ours");

    std::optional<Error> error = Error("not called");
    document->save([&](const std::optional<Error>& e) { error = e; });
    EXPECT_FALSE(error);
    EXPECT_EQ(readText(path), "second half");
    // The text file planted above and the note are what remains: the last killed save's temporary
    // and this save's own are both gone.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), (QStringList { ".board.note.notes", "board.note" }));
}

// Another user who may write into the folder swaps the save's temporary at each point of the save for a link to a
// private file of the analyst's, a FIFO or a folder: the save says so in words, the document keeps what it held
// and stays a file, nothing is written through what was put there, and nothing of the save's is left.
TEST_F(DocumentControllerTest, aSaveWhoseTemporaryAnotherSwapsSaysSoAndWritesNothingThroughWhatWasPut)
{
    using namespace otheruser;
    const QString secret = privateFile();
    const QString path = makeNote("match.note", "first half");
    // Mode 0640 is unlike the private file's 0600, so a mode taken from the wrong file would show.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const auto document = open(path).document;
    ASSERT_TRUE(document);
    int edit = 0;
    // Three points of the save times three kinds of plant give nine failing saves of one document.
    for (const auto point :
        { TemporaryHooks::Point::made, TemporaryHooks::Point::firstContents, TemporaryHooks::Point::beforeCommit }) {
        for (const Plant plant : { Plant::link, Plant::fifo, Plant::folder }) {
            SCOPED_TRACE(std::string(nameOf(point)) + ", " + nameOf(plant));
            // A new text for each round makes sure there is a change to save, and numbers the last
            // one "edit 9".
            document->setText(QStringLiteral("edit %1").arg(++edit));
            std::optional<Error> error;
            {
                // The Swap lives for this inner block, so none is left when the last save below
                // has to succeed.
                const Swap swap(folder.path(), point, plant, secret);
                document->save([&](const std::optional<Error>& e) { error = e; });
                ASSERT_TRUE(swap.swapped());
                ASSERT_TRUE(error);
                EXPECT_TRUE(error->localizedDescription().contains("its temporary was replaced by another"))
                    << error->localizedDescription().toStdString();
                // System is in the filter because QDir leaves out FIFOs and broken links without
                // it, and the plant would then be missing from the list.
                EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                    (QStringList { QFileInfo(swap.planted()).fileName(), "match.note" }))
                    << "the save's own temporary is gone, wherever it was renamed to";
                // Cleared away so that the next round lists its own plant alone. rmdir takes only
                // an empty folder, so it also shows that nothing was written into the planted one.
                ASSERT_TRUE(plant == Plant::folder ? QDir().rmdir(swap.planted()) : QFile::remove(swap.planted()));
            }
            // The change is still unsaved, and the old text and mode are in place, so trying again
            // loses nothing.
            EXPECT_TRUE(document->isDocumentEdited());
            EXPECT_FALSE(isLink(path));
            EXPECT_EQ(readText(path), "first half");
            EXPECT_EQ(modeOf(path), 0640u);
            EXPECT_EQ(readText(secret), "secret");
            EXPECT_EQ(modeOf(secret), 0600u);
        }
    }
    std::optional<Error> error = Error("not called");
    document->save([&](const std::optional<Error>& e) { error = e; });
    EXPECT_FALSE(error);
    // Nine failures must not keep the document from saving: the file now holds the text of the
    // last round.
    EXPECT_EQ(readText(path), QStringLiteral("edit %1").arg(edit));
    EXPECT_EQ(modeOf(path), 0640u) << "the saved file keeps the mode of the one it replaced";
}

// A link, a FIFO or a folder planted at exactly the name the save tries first: the save takes another name and
// nothing is written through what was planted.
TEST_F(DocumentControllerTest, aSaveTakesAnotherNameThanOnePlantedForIt)
{
    using namespace otheruser;
    const QString secret = privateFile();
    const QString path = makeNote("match.note", "first half");
    const auto document = open(path).document;
    ASSERT_TRUE(document);
    for (const Plant plant : { Plant::link, Plant::fifo, Plant::folder }) {
        SCOPED_TRACE(nameOf(plant));
        // With the random part fixed, the test can work out the name a save would try first and
        // put something there.
        AtomicFile::setRandomPartForTesting([] { return QStringLiteral("Planted"); });
        const QString planted = AtomicFile::temporaryPathFor(path, AtomicFile::Purpose::save);
        ASSERT_TRUE(plantAt(planted, plant, secret));
        int names = 0;
        // Only the first request gets the planted part, so the save can move on to another name.
        // The count shows that it asked again.
        AtomicFile::setRandomPartForTesting([&names] { return names++ == 0 ? QStringLiteral("Planted") : QString(); });
        document->setText(nameOf(plant));
        std::optional<Error> error = Error("not called");
        document->save([&](const std::optional<Error>& e) { error = e; });
        // The hook refers to names, which ends with this round, so it has to be taken out before
        // then.
        AtomicFile::setRandomPartForTesting({});
        EXPECT_FALSE(error);
        EXPECT_GE(names, 2) << "the planted name was tried first";
        EXPECT_EQ(readText(path), nameOf(plant));
        EXPECT_FALSE(isLink(path));
        EXPECT_EQ(readText(secret), "secret");
        EXPECT_EQ(modeOf(secret), 0600u);
        // A planted link must still be a link, neither replaced nor removed; for a FIFO or a
        // folder, no link may have appeared at that name.
        EXPECT_EQ(plant == Plant::link, isLink(planted));
        EXPECT_TRUE(plant != Plant::folder || QDir(planted).isEmpty());
        EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            (QStringList { QFileInfo(planted).fileName(), "match.note" }));
        // The plant is the test's to remove; left there, it would turn up in the next round's
        // listing.
        ASSERT_TRUE(plant == Plant::folder ? QDir().rmdir(planted) : QFile::remove(planted));
    }
}

// A duplicate is read from a private copy: a fresh folder of mode 0700 in the user's cache, never under a name in
// the shared temporary folder that another user could make first. A link out of the package is left out.
TEST_F(DocumentControllerTest, aDuplicateIsCopiedIntoAPrivateFolder)
{
    const QString package = folder.filePath("Match.notepkg");
    ASSERT_TRUE(QDir().mkpath(package + "/media"));
    writeText(package + "/content.txt", "kick-off");
    QTemporaryDir outside;
    writeText(outside.filePath("secret.txt"), "not in the package");
    // Two links, one leading out of the package and one staying inside it, show that a copy judges
    // a link by where it leads.
    ASSERT_TRUE(QFile::link(outside.filePath("secret.txt"), package + "/media/secret.txt"));
    ASSERT_TRUE(QFile::link(package + "/content.txt", package + "/media/inside.txt"));

    const auto scratchFolders = [] {
        const QStringList names = QDir(PrivateFiles::scratchRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return QSet<QString>(names.begin(), names.end());
    };
    // Scratch folders of other documents may exist already, so the new one is found as the
    // difference between the sets before and after.
    const QSet<QString> before = scratchFolders();
    auto duplicated = controller.duplicateDocument(package, "Match");
    ASSERT_TRUE(duplicated) << duplicated.error().what();
    const QStringList scratch = (scratchFolders() - before).values();
    ASSERT_EQ(scratch.size(), 1);
    const QString copyFolder = QDir(PrivateFiles::scratchRoot()).filePath(scratch.first());
    EXPECT_TRUE(copyFolder.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/"))
        << copyFolder.toStdString();
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(copyFolder).constData(), &status), 0);
    // Masking with 0777 drops the file type bits, leaving the permissions to compare: 0700 lets
    // nobody but the owner in.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());
    const QString copy = copyFolder + "/Match.notepkg";
    EXPECT_EQ(readText(copy + "/content.txt"), "kick-off");
    EXPECT_EQ(readText(copy + "/media/inside.txt"), "kick-off");
    // exists follows a link and is false for a broken one, so isSymLink is asked too: a link
    // copied with a dead target would otherwise pass.
    EXPECT_FALSE(QFileInfo(copy + "/media/secret.txt").exists() || QFileInfo(copy + "/media/secret.txt").isSymLink());
    // The copy lies in the user's cache, outside the fixture's temporary folder, so nothing of the
    // fixture's would remove it.
    QDir(copyFolder).removeRecursively();
}

// In the background the package is copied on a worker: the copy arrives in a later turn, untitled and edited; a
// package that cannot be copied (gone meanwhile) ends with the duplicate's message and leaves no scratch folder.
TEST_F(DocumentControllerTest, aDuplicateInTheBackgroundArrivesLaterUntitledAndEdited)
{
    const QString package = folder.filePath("Match.notepkg");
    ASSERT_TRUE(QDir().mkpath(package));
    writeText(package + "/content.txt", "kick-off");
    const auto scratchCount
        = [] { return QDir(PrivateFiles::scratchRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    const auto before = scratchCount();

    // Two layers: the outer optional tells whether the completion has run, the inner Expected
    // whether it brought a document or an error.
    std::optional<Expected<std::shared_ptr<Document>>> duplicated;
    controller.duplicateDocumentInBackground(
        package, "Match", [&](const Expected<std::shared_ptr<Document>>& copy) { duplicated = copy; });
    EXPECT_FALSE(duplicated) << "the copy is made on a worker";
    ASSERT_TRUE(waitUntil([&] { return duplicated.has_value(); }));
    ASSERT_TRUE(duplicated->hasValue()) << duplicated->error().what();
    // The first dereference opens the optional, the second the Expected; both were checked just
    // above.
    const auto copy = std::static_pointer_cast<NoteDocument>(**duplicated);
    EXPECT_EQ(copy->text, "kick-off");
    // The duplicate has no file of its own yet, so it counts as edited although its text equals
    // the original's.
    EXPECT_TRUE(copy->fileUrl().isEmpty());
    EXPECT_TRUE(copy->isDocumentEdited());
    EXPECT_EQ(copy->displayName(), "Match copy");
    copy->close();

    std::optional<Expected<std::shared_ptr<Document>>> failed;
    controller.duplicateDocumentInBackground(folder.filePath("Gone.notepkg"), "Gone",
        [&](const Expected<std::shared_ptr<Document>>& copy) { failed = copy; });
    ASSERT_TRUE(waitUntil([&] { return failed.has_value(); }));
    ASSERT_FALSE(failed->hasValue());
    EXPECT_EQ(failed->error().localizedDescription(), "The document “Gone.notepkg” could not be duplicated.");
    // The first duplicate's folder may still be there, which allows one more than before; a folder
    // left by the failed copy as well would make it two.
    EXPECT_LE(scratchCount(), before + 1) << "the failed copy's scratch folder is removed";
}

TEST_F(DocumentControllerTest, packagesAreWrittenInPlaceAndANewFailedOneIsRemoved)
{
    auto made = controller.makeUntitledDocument("Note package");
    auto document = std::static_pointer_cast<NoteDocument>(made.value());
    document->setText("possession");

    const QString fresh = folder.filePath("fresh.notepkg");
    document->failWrites = true;
    std::optional<Error> error;
    // The write breaks off after "pos" in content.txt, so there is a half-written folder at the
    // new place to take away.
    document->saveAs(fresh, [&](const std::optional<Error>& e) { error = e; });
    EXPECT_TRUE(error);
    EXPECT_FALSE(QFileInfo::exists(fresh)) << "the half-written new package is taken away";
    // The failed save must not move the document: it stays untitled, and the next attempt starts
    // from the same state.
    EXPECT_EQ(document->fileUrl(), "");

    document->failWrites = false;
    document->saveAs(fresh, [&](const std::optional<Error>& e) { error = e; });
    EXPECT_FALSE(error);
    EXPECT_EQ(readText(fresh + "/content.txt"), "possession");

    // A failure in an existing package leaves the package where it is.
    document->setText("counter-attack");
    document->failWrites = true;
    document->save([&](const std::optional<Error>& e) { error = e; });
    EXPECT_TRUE(error);
    // Taking away a half-written package applies to one this save created. Here the folder was
    // there before, and removing it would cost the user the whole package.
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    EXPECT_TRUE(document->isDocumentEdited());
}

TEST_F(DocumentControllerTest, autosaveInPlaceWritesPendingChangesOnly)
{
    struct AutosavingNote : NoteDocument {
        bool autosavesInPlace() const override { return true; }
    };
    // Registers "Note" again under the same extension. The test relies on this factory being used
    // from now on in place of the one from SetUp.
    controller.registerDocumentType(
        { "Note", { "note" }, DocumentController::Storage::file, [] { return std::make_shared<AutosavingNote>(); } });
    const QString path = makeNote("live.note", "0-0");
    const auto document = open(path).document;
    // A short delay, so that the autosave falls due soon after the edit and the wait below stays
    // brief.
    document->setAutosaveDelayMs(10);
    EXPECT_FALSE(document->hasUnautosavedChanges());
    // Reading called setText, but that is no edit, so nothing is pending and no timer runs yet.
    EXPECT_FALSE(document->isAutosaveScheduled());

    document->setText("1-0");
    EXPECT_TRUE(document->hasUnautosavedChanges());
    EXPECT_TRUE(document->isAutosaveScheduled());
    EXPECT_TRUE(waitUntil([&] { return !document->hasUnautosavedChanges(); }));
    EXPECT_EQ(readText(path), "1-0");
    // The file holds "1-0" and nothing is left to autosave, yet the edited mark stays until a save
    // the user asks for.
    EXPECT_TRUE(document->isDocumentEdited()) << "an autosave is not a save";

    document->close();
    // The test still holds the document, so its text can change after the close; the edit must not
    // start a timer that writes to the file.
    document->setText("1-1");
    EXPECT_FALSE(document->isAutosaveScheduled()) << "a closed document is not autosaved";
}
