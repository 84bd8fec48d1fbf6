// Save As from the project window into a folder another user may write into: the user names the place in the save
// panel, and the other user renames the package being built away and puts a link to one of the analyst's folders at
// its name once its first contents are in.

#include "app/QorlDocumentController.h"
#include "platform/UserDefaults.h"
#include "project/ProjectDocument.h"
#include "services/Preferences.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/OtherUser.h"
#include "tests/common/SavePanelAnswer.h"
#include "tests/common/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The rename is forced at a fixed moment of the save, so the outcome does not depend on timing.
// Proof comes from three sides: the alert text, the listing of the shared folder before and after,
// and the bytes of the file behind the link.
TEST(SwappedSaveAsWindow, SaysItWasDefeatedAndWritesNothingThroughTheLink)
{
    using namespace otheruser;
    QTemporaryDir temporary;
    const auto defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    UserDefaults::setStandardForTesting(defaults);
    Preferences::registerDefaults();
    endSharedDocumentController();
    auto controller = std::make_unique<QorlDocumentController>();
    // Resolved once here, so that paths built from it still compare equal with resolved ones when
    // the temporary folder is itself reached through a link.
    const QString root = QDir(temporary.path()).canonicalPath();
    const QString shared = root + "/shared";
    const QString package = shared + "/Match.Qorlproject";
    ASSERT_TRUE(QDir().mkpath(package));
    const QString source = fixturesDir() + "/packages/Sample.Qorlproject";
    for (const QString& entry : QDir(source).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(source + "/" + entry, package + "/" + entry));
    const QString outside = root + "/outside";
    ASSERT_TRUE(writeTestFile(outside + "/project.plist", "the analyst's own"));

    // Each alert is answered with button 0, and its text stays in answerer.texts for the wait
    // below.
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    controller->openDocumentsAndShow({ package });
    QAction* saveAs = nullptr;
    // The window comes up from the event loop, so the search is repeated until a visible one
    // titled after the package offers the action.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle().startsWith("Match"))
                saveAs = widget->findChild<QAction*>(QStringLiteral("saveDocumentAs"));
        return saveAs != nullptr;
    }));
    auto* project = qobject_cast<ProjectDocument*>(controller->documentForUrl(package).get());
    ASSERT_TRUE(project);
    ASSERT_TRUE(waitUntil([&] { return project->shouldSave(); }));
    // Taken before the save starts and with hidden entries, so that a leftover building folder
    // with a dotted name would also show as a difference.
    const QStringList before = QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    {
        const Swap swap(shared, TemporaryHooks::Point::firstContents, Plant::link, outside);
        answerSavePanel(shared + "/Copy.Qorlproject");
        saveAs->trigger();
        ASSERT_TRUE(waitUntil([&] {
            return !answerer.texts.filter("its temporary was replaced by another").isEmpty();
        })) << answerer.texts.join("\n").toStdString();
        ASSERT_TRUE(swap.swapped());
        // The planted link lies in the shared folder and would spoil the comparison with the
        // earlier listing. Removing a link leaves the folder it points to alone.
        ASSERT_TRUE(QFile::remove(swap.planted()));
    }
    EXPECT_EQ(project->fileUrl(), package);
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before)
        << "no building folder is left and nothing took the place";
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { "project.plist" });
    EXPECT_EQ(bytesOf(outside + "/project.plist"), "the analyst's own");
    for (const auto& document : controller->documents())
        document->close();
    // The controller goes while the test defaults are still the standard ones, so nothing it reads
    // on its way out comes from elsewhere.
    controller.reset();
    UserDefaults::setStandardForTesting(nullptr);
}
