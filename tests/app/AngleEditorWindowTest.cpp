/*
 * Runs the angle editor against a project package on disk and follows its edits into the project.
 * The fixture writes a property list of three angles, opens it as a document and leaves that to
 * the tests. Edits go through the view or its session; closing the editor's window carries them
 * into the project's angles and stored setting as one undoable step, while closing the project
 * drops them. The other cases check what the view refuses, and how a dropped file reaches the
 * package before its angle appears.
 */
#include "app/ui/AngleEditorWindowController.h"
#include "platform/AlertStyle.h"
#include "platform/PropertyList.h"
#include "platform/UndoManager.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/EasterEgg.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "tests/video/VideoTestSupport.h"
#include "video/Angle.h"
#include "video/AngleEditorSession.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"
#include "video/ui/AngleEditorVideoRow.h"
#include "video/ui/AngleEditorView.h"
#include "video/ui/AnglePlayer.h"
#include "video/ui/PlayerViewCustom.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

namespace {

// A saved project of three angles, each the indexed video at its own offset, opened as the application does.
struct AngleEditorWindowTest : PackageFixture {
    std::shared_ptr<ProjectDocument> document;

    void SetUp() override
    {
        PackageFixture::SetUp();
        SKIP_WITHOUT_FFMPEG();
        useOwnDefaults();
        QVariantList angles;
        const char* uuids[] = { "6F1C3C0B-8C57-4E0E-9D4C-2B4C3F0A9E11", "0B7A4F52-1E9B-4F6A-8D7E-3C2B1A0F9E88",
            "3D2E1F0A-9B8C-4D7E-8F6A-5B4C3D2E1F00" };
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("angle%1.mp4").arg(i + 1);
            addVideoFile(MediaFixtures::indexedMp4(), name);
            // The starts are 0, 0.5 and 1.0, so the three angles differ in time although they show
            // the same video.
            const QVariantMap video { { "filename", name }, { "start", 0.5 * i }, { "trimStart", 0.0 },
                { "trimEnd", 0.0 } };
            angles.append(QVariantMap { { "uuid", uuids[i] }, { "title", QStringLiteral("Camera %1").arg(i + 1) },
                { "videos", QVariantList { video } }, { "rotateAngle", 0.0 } });
        }
        ASSERT_EQ(PropertyList::writeFile(package + "/project.plist", QVariantMap { { "angles", angles } }),
            std::nullopt);
        // The property list is read back through the normal opening path, so the tests begin with
        // loaded angles, not with objects built by hand.
        projecttest::Opened opened = projecttest::open(package);
        ASSERT_TRUE(opened.document) << (opened.error ? opened.error->localizedDescription().toStdString() : "");
        document = opened.document;
        ASSERT_EQ(document->projectAngles().angles()->items.size(), 3u);
    }
    void TearDown() override
    {
        // SetUp() can end early on a skip or a failed assertion, and one test closes the project
        // itself, so there may be no document here. Pending writes finish before the close.
        if (document) {
            document->waitForPendingWrites();
            document->close();
        }
        document.reset();
        PackageFixture::TearDown();
    }
    // Reads the title from the document's stored setting, not from the live angles, to show that a
    // change was written back. An index past the end gives an empty string.
    QString storedTitle(int index) const
    {
        return document->setting("angles").toList().value(index).toMap().value("title").toString();
    }
};

TEST_F(AngleEditorWindowTest, ClosingTheEditorWritesItsAnglesBackAsOneUndoStep)
{
    QPointer<AngleEditorWindowController> editor = AngleEditorWindowController::show(document.get(), nullptr);
    ASSERT_TRUE(editor);
    EXPECT_EQ(AngleEditorWindowController::show(document.get(), nullptr), editor.data()); // one per project
    AngleEditorView* view = editor->contentViewController();
    ASSERT_EQ(view->players().size(), 3u);
    // 1.25 lies past the latest start, 1.0, so a picture is expected from all three players.
    view->setCurrentTime(1.25);
    // Pictures arrive while the event loop runs; one player without an image keeps the wait going.
    EXPECT_TRUE(waitUntil([&] {
        for (AnglePlayer* player : view->players()) {
            if (player->view()->currentImage().isNull())
                return false;
        }
        return true;
    }));
    const QString screenshots = qEnvironmentVariable("QUORLANE_SCREENSHOTS");
    // Without the variable the test goes straight on; with it, the editor is also saved as a
    // picture in that folder.
    if (!screenshots.isEmpty()) {
        spinEventLoop(300);
        editor->window()->grab().save(QDir(screenshots).filePath(QStringLiteral("angle-editor.png")));
    }

    view->session().renameAngle(0, "Tribune");
    // The rename comes first, so the move shifts the renamed angle: Tribune, Camera 2, Camera 3
    // becomes Camera 3, Tribune, Camera 2.
    view->session().moveAngle(2, 0);
    // Emptied before the close, so the single undo() below can only take back what is registered
    // from here on.
    document->undoManager()->removeAllActions();
    editor->window()->close();
    ASSERT_TRUE(waitUntil([&] { return editor.isNull(); }));

    // The reference is read again after the undo, so the test also relies on the project keeping
    // the same Angles object and changing it in place.
    auto& angles = *document->projectAngles().angles();
    EXPECT_EQ(angles.items[0]->title, "Camera 3");
    EXPECT_EQ(angles.items[1]->title, "Tribune");
    EXPECT_EQ(storedTitle(1), "Tribune");
    // The main pane plays a layout of the new angles.
    ASSERT_NE(document->currentAngleLayout(), nullptr);
    // Looking the layout up by its uuid must give the very same object; a layout left over from
    // before the edit would not be found in the new list.
    EXPECT_EQ(angles.layouts()->layout(document->currentAngleLayout()->uuid), document->currentAngleLayout());
    ASSERT_TRUE(document->undoManager()->undo());
    EXPECT_EQ(angles.items[0]->title, "Camera 1");
    EXPECT_EQ(storedTitle(0), "Camera 1");
}

TEST_F(AngleEditorWindowTest, AProjectClosedWithTheEditorOpenKeepsItsStoredAngles)
{
    QPointer<AngleEditorWindowController> editor = AngleEditorWindowController::show(document.get(), nullptr);
    ASSERT_TRUE(editor);
    // The rename lives in the editor's session until the editor's own window closes, which does
    // not happen here before the project goes.
    editor->contentViewController()->session().renameAngle(0, "Tribune");
    document->waitForPendingWrites();
    document->close();
    // With the pointer empty, TearDown() does not close the document a second time.
    document.reset();
    EXPECT_TRUE(editor.isNull());
    const auto stored = PropertyList::readFile(package + "/project.plist");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->toMap().value("angles").toList().value(0).toMap().value("title"), "Camera 1");
}

TEST_F(AngleEditorWindowTest, DeletingTheLastAngleIsRefusedTwiceWithTheReasonThenWithASaying)
{
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    QPointer<AngleEditorWindowController> editor = AngleEditorWindowController::show(document.get(), nullptr);
    ASSERT_TRUE(editor);
    AngleEditorView* view = editor->contentViewController();
    const QString reason = "You need at least 1 angle in your project!";
    // Tries to delete the last angle and returns the text of the one alert this raises. `before`
    // is also the index of that text: after two alerts the next one stands at index 2.
    const auto refuse = [&] {
        const int before = answerer.shown;
        view->deleteAngle(0);
        EXPECT_TRUE(waitUntil([&] { return answerer.shown == before + 1; }));
        EXPECT_EQ(view->session().angleCount(), 1);
        return answerer.texts.value(before);
    };
    // Deleted from the end, so that index 1 still means the second angle; Camera 1 is left at
    // index 0.
    view->deleteAngle(2);
    view->deleteAngle(1);
    ASSERT_EQ(view->session().angleCount(), 1);
    EXPECT_EQ(refuse(), reason);
    EXPECT_EQ(refuse(), reason);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(EasterEgg::insanity().contains(refuse()));
    // An angle that can go again starts the count anew.
    view->undo();
    // The undo brought the second angle back, so this delete goes through. The refusal after it
    // gives the reason again, where a running count would have given another saying.
    view->deleteAngle(1);
    EXPECT_EQ(refuse(), reason);
    EXPECT_EQ(answerer.styles.value(0), AlertStyle::informational);
}

TEST_F(AngleEditorWindowTest, AnOutsideFileDroppedInIsMovedOrCopiedInTheBackgroundThenAdded)
{
    QPointer<AngleEditorWindowController> editor = AngleEditorWindowController::show(document.get(), nullptr);
    ASSERT_TRUE(editor);
    AngleEditorView* view = editor->contentViewController();
    const QString moveOrCopy = QString::fromLatin1(PreferenceIdentifier::General::moveOrCopyVideo);
    // Each case pairs a preference value with what must become of the outside file: a copy leaves
    // it, a move takes it away.
    struct {
        const char* setting;
        bool sourceStays;
    } cases[] = { { "Copy video to project", true }, { "Move video to project", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        Preferences::set(moveOrCopy, QString::fromLatin1(c.setting));
        const QString outside = root.filePath(QStringLiteral("dropped.mp4"));
        ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), outside));
        // Both rounds use the same editor, so the count goes from 3 to 4 and then from 4 to 5.
        const int angles = view->session().angleCount();
        view->dropFilesAsAngles({ outside }, 0);
        // The drop returns at once; the angle comes once the file is in the package.
        EXPECT_EQ(view->pendingTransfers(), 1);
        ASSERT_TRUE(waitUntil([&] { return view->pendingTransfers() == 0; }));
        ASSERT_EQ(view->session().angleCount(), angles + 1);
        // The drop names position 0, so the new angle is the first one. Both rounds drop a file of
        // the same name, and the first round's copy is still there in the second, so the folder is
        // compared and not the file name.
        const auto added = view->session().angle(0)->videos();
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(QFileInfo(added.front()->url).absolutePath(), QFileInfo(videos).absoluteFilePath());
        EXPECT_TRUE(QFile::exists(added.front()->url));
        EXPECT_EQ(QFile::exists(outside), c.sourceStays);
        EXPECT_EQ(view->players().size(), size_t(angles + 1));
        // QFile::copy() does not overwrite, so the file left by the copying round has to go before
        // the next round puts it there again. After a move there is nothing to remove, and the
        // result is ignored.
        QFile::remove(outside);
    }
}

TEST_F(AngleEditorWindowTest, AFileDroppedIntoAProjectNeverSavedIsRefusedWithAnAlert)
{
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    // The view stands alone on a session over the project's angles, with no window controller, so
    // events can be sent straight to it.
    AngleEditorView view(std::make_shared<AngleEditorSession>(*document->projectAngles().angles(), QString()));
    view.resize(900, 600);
    view.show();
    QCoreApplication::processEvents();
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(MediaFixtures::indexedMp4()) });
    QWidget* lastLine = view.rows().back()->parentWidget();
    // A point 10 pixels under the last row's line, in the view's own coordinates, so the drop
    // lands below the existing angles.
    const QPoint below = lastLine->mapTo(&view, QPoint(10, lastLine->height() + 10));
    QDragEnterEvent enter(below, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&view, &enter);
    QDropEvent drop(QPointF(below), Qt::CopyAction, &data, Qt::LeftButton, {});
    // The event starts out as ignored, so isAccepted() is true afterwards only if a handler
    // accepted the drop.
    drop.ignore();
    QCoreApplication::sendEvent(&view, &drop);
    EXPECT_FALSE(drop.isAccepted());
    ASSERT_TRUE(waitUntil([&] { return answerer.shown == 1; }));
    EXPECT_EQ(answerer.texts.value(0), "Save the project before adding videos to it.");
    EXPECT_EQ(answerer.styles.value(0), AlertStyle::informational);
    // A refusal changes nothing: the three angles stay, and the source file is still where it was.
    EXPECT_EQ(view.session().angleCount(), 3);
    EXPECT_TRUE(QFile::exists(MediaFixtures::indexedMp4()));
}

} // namespace
