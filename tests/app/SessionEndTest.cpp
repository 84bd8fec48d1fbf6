// The desktop session ends: the session manager asks the application to commit its data. There is no session
// manager here, so the test asks the application's handler as the manager would, with what it allows.

#include "app/SessionEnd.h"
#include "app/AppDelegate.h"
#include "project/ProjectDocument.h"
#include "services/PreferenceIdentifier.h"
#include "tests/app/OpenedDocumentsFixture.h"
#include "tests/common/AlertAnswerer.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

struct ManagerRequest : SessionEnd::Request {
    bool interaction = false;
    int released = 0;
    int cancelled = 0;
    bool allowsInteraction() override { return interaction; }
    void release() override { ++released; }
    void cancel() override { ++cancelled; }
};

struct SessionEndCommit : OpenedDocumentsFixture {
    void SetUp() override
    {
        OpenedDocumentsFixture::SetUp();
        // The application makes the shared controller.
        controller.reset();
        endSharedDocumentController();
        Preferences::set(PreferenceIdentifier::General::autoUpdates, false);
        Preferences::set(PreferenceIdentifier::General::acceptedGeneralConditionsVersion, qint64(1));
    }
    static QByteArray timelineOf(const QString& package)
    {
        QFile file(QDir(package).filePath("Match.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static ProjectDocument* openProject(const QString& path)
    {
        QorlDocumentController::shared()->openDocumentsAndShow({ path });
        ProjectDocument* project = nullptr;
        waitUntil([&] {
            for (const auto& document : DocumentController::shared().documents())
                if (auto* found = qobject_cast<ProjectDocument*>(document.get());
                    found && found->shouldSave() && QFileInfo(found->fileUrl()) == QFileInfo(path))
                    project = found;
            return project && !project->timeline()->storedRows().empty();
        });
        return project;
    }
};

} // namespace

// An edited project is written in place by the handler, before it returns; one open read-only is not, edited too.
TEST_F(SessionEndCommit, writesEditedProjectsAndLeavesReadOnlyOnesAlone)
{
    const QString match = sampleProject("Match.Qorlproject");
    const QString held = sampleProject("Held.Qorlproject");
    ASSERT_TRUE(writeTestFile(QDir(held).filePath(PackageLock::fileName), openeddocuments::lockHeldElsewhere(held)));
    AlertAnswerer answerer([](const QString& text, const QStringList& buttons) {
        return text.contains("newer version") ? 0 : int(buttons.indexOf(QStringLiteral("Open Read-Only")));
    });
    AppDelegate delegate;
    ASSERT_TRUE(delegate.applicationWillFinishLaunching());
    ProjectDocument* project = openProject(match);
    ASSERT_TRUE(project);
    ProjectDocument* readOnly = openProject(held);
    ASSERT_TRUE(readOnly);
    ASSERT_NE(project, readOnly);
    ASSERT_TRUE(readOnly->isReadOnly());
    const QStringList heldBefore = openeddocuments::filesBesideTheLock(held);

    project->timeline()->addRow(QStringLiteral("Corner"), QColor(20, 160, 20), true);
    readOnly->timeline()->addRow(QStringLiteral("Corner"), QColor(20, 160, 20), true);
    ASSERT_FALSE(timelineOf(match).contains("Corner"));
    ManagerRequest request;
    delegate.sessionEnd().commitData(request);
    EXPECT_TRUE(timelineOf(match).contains("Corner"));
    EXPECT_TRUE(timelineOf(match).contains("Attack"));
    EXPECT_FALSE(project->isDocumentEdited());
    EXPECT_EQ(openeddocuments::filesBesideTheLock(held), heldBefore);
    EXPECT_EQ(request.cancelled, 0);
    // A copy: a closed document leaves the list.
    for (const auto& document : std::vector(DocumentController::shared().documents()))
        document->close();
}

// While a project records, the capture question is asked where the session manager allows it: "No" calls the
// session's end off, "Yes" saves; where it allows no question, nothing is asked and the documents are saved.
TEST_F(SessionEndCommit, asksAboutARecordingOnlyWhereItMayAsk)
{
    const QString match = sampleProject("Match.Qorlproject");
    int answer = 1;
    AlertAnswerer answerer(
        [&](const QString& text, const QStringList&) { return text.contains("newer version") ? 0 : answer; });
    AppDelegate delegate;
    ASSERT_TRUE(delegate.applicationWillFinishLaunching());
    ProjectDocument* project = openProject(match);
    ASSERT_TRUE(project);
    project->mainVideo()->didStartRecording();

    struct Case {
        bool interaction;
        int answer;
        int questions;
        int cancelled;
        bool saved;
    };
    const QString rows[] = { "Corner", "Throw-in", "Free kick" };
    const Case cases[] = { { true, 1, 1, 1, false }, { true, 0, 1, 0, true }, { false, 1, 0, 0, true } };
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(index);
        answerer.texts.clear();
        answer = c.answer;
        project->timeline()->addRow(rows[index], QColor(20, 160, 20), true);
        ManagerRequest request;
        request.interaction = c.interaction;
        delegate.sessionEnd().commitData(request);
        EXPECT_EQ(answerer.texts.filter("Are you sure you want to stop capturing?").size(), c.questions);
        EXPECT_EQ(request.released, c.questions);
        EXPECT_EQ(request.cancelled, c.cancelled);
        EXPECT_EQ(timelineOf(match).contains(rows[index].toUtf8()), c.saved);
        EXPECT_TRUE(project->mainVideo()->recording());
    }
    project->mainVideo()->didStopRecording();
    // A copy: a closed document leaves the list.
    for (const auto& document : std::vector(DocumentController::shared().documents()))
        document->close();
}
