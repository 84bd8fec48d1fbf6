// The analyst quits while a project's timeline is still loading. The application's end waits for the reader with
// the main queue closed, so this program has a main of its own, like the application's: it starts the application,
// opens the project as from the command line, quits on the first turn of the event loop and checks that the
// application ends cleanly and that the reader's report never runs once there is no main loop.

#include "app/AppDelegate.h"
#include "app/QorlDocumentController.h"
#include "app/ui/GeneralConditionsViewController.h"
#include "platform/DocumentController.h"
#include "platform/ThreadPoolWork.h"
#include "platform/UserDefaults.h"
#include "project/ProjectDocument.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/ProgramChecks.h"
#include "tests/common/TestSupport.h"
#include "tests/project/ProjectPackageSupport.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> droppedWork = false;

void noteMessage(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("runOnMain: no application any more")))
        droppedWork = true;
    // The application's own step log would drown the result.
    else if (!context.category || QLatin1String(context.category) != QLatin1String("internal"))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char** argv)
{
    prepareTestEnvironment();
    qInstallMessageHandler(noteMessage);
    QTemporaryDir folder;
    std::atomic<bool> reportedWithoutApplication = false;
    bool loadingAtQuit = false;
    int exitCode = -1;
    {
        QApplication app(argc, argv);
        useReturningUserDefaults(folder.filePath("defaults.plist"));

        const QString package = folder.filePath(QStringLiteral("Big.Qorlproject"));
        {
            projecttest::registerProjectType();
            ProjectDocument document;
            projecttest::populate(document, 10);
            check(!projecttest::saveAs(document, package).has_value(), "the project is written");
            document.close();
        }
        // A timeline far longer to read than the quit takes: 300,000 highlights in its first row.
        {
            const QString path = package + QStringLiteral("/timeline.json");
            QJsonObject timeline = projecttest::readJson(path);
            QJsonArray rows = timeline.value("rows").toArray();
            QJsonObject row = rows.first().toObject();
            const QJsonObject model = row.value("highlights").toArray().first().toObject();
            QJsonArray highlights;
            for (int index = 0; index < 300000; ++index) {
                QJsonObject highlight = model;
                highlight["start"] = index * 10.0;
                highlight["end"] = index * 10.0 + 4;
                highlights.append(highlight);
            }
            row["highlights"] = highlights;
            rows[0] = row;
            timeline["rows"] = rows;
            QSaveFile file(path);
            check(file.open(QIODevice::WriteOnly), "the long timeline is written");
            file.write(QJsonDocument(timeline).toJson(QJsonDocument::Compact));
            check(file.commit(), "the long timeline is written");
        }
        endSharedDocumentController();

        AppDelegate delegate;
        check(delegate.applicationWillFinishLaunching(), "the application starts");
        delegate.applicationDidFinishLaunching();
        QorlDocumentController::shared()->openDocumentsAndShow({ package });
        const auto documents = DocumentController::shared().documents();
        check(documents.size() == 1, "the project opens");
        if (!documents.empty()) {
            auto* project = qobject_cast<ProjectDocument*>(documents.front().get());
            check(project != nullptr, "the document is a project");
            if (project) {
                loadingAtQuit = project->timelineIsLoading();
                QObject::connect(project, &ProjectDocument::timelineLoadFinished, [&] {
                    if (!QCoreApplication::instance())
                        reportedWithoutApplication = true;
                });
            }
        }
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        exitCode = app.exec();
    }
    // The application's end waited for the reader, with no main loop left to report to.
    check(loadingAtQuit, "the timeline was still loading when the application quit");
    check(exitCode == 0, "the application ends with status 0");
    check(waitForThreadPool(0), "the application's end waited for the reader");
    check(droppedWork, "the reader's report came after the main queue had closed, and was dropped");
    check(!reportedWithoutApplication, "no report of the load ran without an application");
    std::printf(programFailures() == 0 ? "quitting while a timeline loads: passed\n" : "quitting while a timeline loads: failed\n");
    return programFailures() == 0 ? 0 : 1;
}
