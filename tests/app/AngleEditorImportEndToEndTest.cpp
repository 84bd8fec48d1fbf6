/*
 * Takes one saved project through a video import while its angle editor is open, and checks that
 * the editor's rename and both imported videos are kept. The same list of titles and file names is
 * compared twice, first from the editor's session and then from the project's angles once the
 * editor has gone, so a loss on either side shows. The stored setting is read last.
 */
#include "app/ui/AngleEditorWindowController.h"
#include "platform/UndoManager.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectAngles.h"
#include "tests/app/SavedProjectWindow.h"
#include "video/Angle.h"
#include "video/AngleEditorSession.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/ui/AngleEditorView.h"

#include <QFile>
#include <QPointer>

namespace {

using AngleEditorImport = SavedProjectWindow;

// One line per angle in list order, such as "Angle 1: wide.mp4, more.mp4", so one comparison
// covers titles, angle order and video order.
QStringList angleEditorImportFiles(const Angles& angles)
{
    QStringList names;
    for (const auto& angle : angles.items) {
        QStringList files;
        for (const auto& video : angle->videos())
            files << video->fileName();
        names << angle->title + ": " + files.join(", ");
    }
    return names;
}

} // namespace

// File ▸ Import ▸ Video… while the angle editor is open: closing the editor keeps its edit and the new videos.
TEST_F(AngleEditorImport, VideosImportedWhileTheEditorIsOpenSurviveItsClose)
{
    addAngle(MediaFixtures::indexedMp4(), QStringLiteral("wide.mp4"));
    addAngle(MediaFixtures::indexedMp4(), QStringLiteral("close.mp4"));
    // QPointer turns null when the controller is destroyed, which is what the wait after close()
    // watches for.
    QPointer<AngleEditorWindowController> editor = AngleEditorWindowController::show(document.get(), window());
    ASSERT_TRUE(editor);
    AngleEditorView* view = editor->contentViewController();
    ASSERT_EQ(view->rows().size(), 2u);
    view->session().renameAngle(1, "Tribune");

    addAngle(MediaFixtures::indexedMp4(), QStringLiteral("goal.mp4"));
    const QString more = folder.filePath(QStringLiteral("more.mp4"));
    ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), more));
    bool appended = false;
    // Success arrives through the callback, so the rows may be compared only after the wait on
    // `appended`.
    ASSERT_FALSE(AddVideoFiles::importVideoFile(*document, more, AddVideoFiles::Mode::append,
        [&](bool success, const std::optional<DocumentFailure>&) { appended = success; }));
    ASSERT_TRUE(waitUntil([&] { return appended; }));
    // The open editor shows them at once.
    EXPECT_EQ(view->rows().size(), 3u);
    EXPECT_EQ(view->players().size(), 3u);
    EXPECT_EQ(angleEditorImportFiles(*view->session().angles()),
        QStringList({ "Angle 1: wide.mp4, more.mp4", "Tribune: close.mp4", "Angle 3: goal.mp4" }));

    editor->window()->close();
    ASSERT_TRUE(waitUntil([&] { return editor.isNull(); }));
    const auto& angles = *document->projectAngles().angles();
    EXPECT_EQ(angleEditorImportFiles(angles),
        QStringList({ "Angle 1: wide.mp4, more.mp4", "Tribune: close.mp4", "Angle 3: goal.mp4" }));
    const QVariantList stored = document->setting("angles").toList();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[2].toMap().value("title").toString(), "Angle 3");
    EXPECT_EQ(document->projectAngles().angleEditor(), nullptr);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
}
