/*
 * Gives the import tests an opened copy of the sample project and answers its alerts without a
 * user. SetUp installs the bundle info and the alert responder before it opens the package, so
 * alerts during opening are answered and recorded as well. A test queues button indexes, runs a
 * command and compares alerts, buttons and rows. TearDown lets pending writes finish and closes
 * the project while the responder still answers, and only then resets both.
 */
#pragma once

#include "tests/project/ProjectPackageSupport.h"

#include "platform/UndoManager.h"
#include "services/Bundle.h"
#include "tests/common/AlertWatchdog.h"
#include "widgets/SkinnedAlert.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace importtest {

using namespace projecttest;

// Makes missing folders and replaces an existing file. ASSERT_TRUE returns from this function
// alone, so after a failed open the test is marked as failed but its caller goes on.
inline void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The provider import panel once it shows; null when none shows.
inline QFileDialog* shownProviderImportPanel()
{
    QFileDialog* panel = nullptr;
    // The condition does the search itself and sets panel as a side effect, so a wait that runs
    // out leaves it null.
    waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QStringLiteral("providerImportPanel") && widget->isVisible())
                panel = qobject_cast<QFileDialog*>(widget);
        }
        return panel != nullptr;
    });
    return panel;
}

inline QStringList rowNames(Timeline& timeline)
{
    QStringList names;
    for (const auto& row : timeline.storedRows())
        names << row->name();
    return names;
}

// The sample package (timelines Match, current with rows Attack and Defence, and Training), opened, with its alerts
// answered from `answers` (button index; the name of a new timeline is typed from `typed`).
struct ImportCommandsFixture : ::testing::Test {
    // Removed with the fixture, which is after TearDown has closed the project inside it.
    QTemporaryDir folder;
    QString package;
    std::shared_ptr<ProjectDocument> project;
    QStringList alerts;
    QList<QStringList> buttons;
    // Each alert takes one answer from the front, and button 0 is pressed when none is left. An
    // answer that is not used stays for the next alert.
    std::deque<int> answers;
    QString typed;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Bundle::registerMainInfo({ { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("3.0.9") },
            { QStringLiteral("CFBundleVersion"), QStringLiteral("300") } });
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts << alert.text();
            buttons << alertButtonTitles(alert);
            failIfLeftOpen(alert);
            int answer = 0;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            // The press waits for the event loop, so the responder has returned by then. With the
            // alert as context, the call is dropped if the alert is gone first.
            QTimer::singleShot(0, &alert, [this, &alert, answer] {
                if (auto* field = alert.findChild<QLineEdit*>())
                    field->setText(typed);
                alert.pressButton(answer);
            });
        });
        package = folder.filePath(QStringLiteral("Sample.Qorlproject"));
        const QString fixture = fixturesDir() + QStringLiteral("/packages/Sample.Qorlproject");
        // Without the subdirectories flag only files directly in the package are listed, so the
        // copy can be flat. Tests change this copy and never the sample.
        QDirIterator files(fixture, QDir::Files);
        while (files.hasNext()) {
            const QString source = files.next();
            QFile input(source);
            ASSERT_TRUE(input.open(QIODevice::ReadOnly));
            writeFileBytes(package + '/' + QFileInfo(source).fileName(), input.readAll());
        }
        Opened opened = open(package);
        ASSERT_TRUE(opened.document && opened.timelineLoaded);
        project = opened.document;
        project->undoManager()->setGroupsByEvent(false);
    }
    void TearDown() override
    {
        if (project) {
            project->waitForPendingWrites();
            project->close();
        }
        SkinnedAlert::setTestResponder({});
        Bundle::registerMainInfo({});
    }

    QString writeImport(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        writeFileBytes(path, bytes);
        return path;
    }
    QStringList rowNamesOnDisk(const QString& timeline)
    {
        // Until pending writes are done, the file may still hold the rows from before the last
        // change.
        project->waitForPendingWrites();
        QStringList names;
        for (const auto& row : readJson(package + '/' + timeline + ".json").value("rows").toArray())
            names << row.toObject().value("name").toString();
        return names;
    }
};

} // namespace importtest
