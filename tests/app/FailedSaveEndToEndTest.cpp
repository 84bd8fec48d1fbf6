// Saves of a project whose package cannot be written, as the analyst meets them in the project window.

#include "tests/app/SavedProjectWindow.h"
#include "timeline/Timeline.h"

#include <QAction>

namespace {

struct FailedSaveEndToEnd : SavedProjectWindow {
    QStringList failures() const { return alerts.filter(QStringLiteral("could not be written")); }
};

} // namespace

// The change check saves an edited project every ten seconds, and settings and autosave ask as well: a package that
// cannot be written tells the analyst once, not once per attempt, which stacked alerts that kept coming back while
// the analyst tried to keep the work elsewhere. File > Save tells it again; after a save that succeeds, a new
// failure is told again.
TEST_F(FailedSaveEndToEnd, theSameFailureIsToldOnceUntilAskedOrSaved)
{
    // A folder where the timeline file goes: not even root can write the file there.
    const QString timeline = QDir(document->fileUrl()).filePath(QStringLiteral("timeline.json"));
    ASSERT_TRUE(QFile::remove(timeline));
    ASSERT_TRUE(QDir().mkpath(QDir(timeline).filePath(QStringLiteral("kept"))));
    document->timeline()->addRow(QStringLiteral("Corner"), QColor(20, 160, 20), false);

    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_TRUE(projecttest::save(*document).has_value());
    EXPECT_EQ(failures().size(), 1) << alerts.join("\n").toStdString();
    EXPECT_TRUE(failures().first().contains("timeline.json")) << failures().first().toStdString();
    EXPECT_TRUE(document->isDocumentEdited());

    QAction* save = window()->findChild<QAction*>(QStringLiteral("saveDocument"));
    ASSERT_TRUE(save);
    save->trigger();
    ASSERT_TRUE(waitUntil([&] { return failures().size() == 2; })) << alerts.join("\n").toStdString();

    ASSERT_TRUE(QDir(timeline).removeRecursively());
    EXPECT_FALSE(projecttest::save(*document).has_value());
    EXPECT_FALSE(document->isDocumentEdited());
    ASSERT_TRUE(QFile::remove(timeline));
    ASSERT_TRUE(QDir().mkpath(timeline));
    document->timeline()->addRow(QStringLiteral("Throw-in"), QColor(20, 20, 160), false);
    EXPECT_TRUE(projecttest::save(*document).has_value());
    EXPECT_EQ(failures().size(), 3) << alerts.join("\n").toStdString();
}
