/*
 * Gives a test a project that is already saved on disk and showing in its real window. SetUp puts
 * the copy preference and the alert responder in place before it saves and opens the document, and
 * TearDown closes the document while that responder can still answer. In between, a test brings
 * videos in with addAngle and looks at the outcome through videos, controller and window, which
 * read the same document. Alerts met on the way collect in two lists that run in step.
 */
#pragma once

#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "video/Angles.h"
#include "widgets/SkinnedAlert.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A saved project in its real window; alerts are answered with the button `answer` and recorded with their
// buttons. Added videos are copied into the package.
struct SavedProjectWindow : ::testing::Test {
    QTemporaryDir folder;
    std::shared_ptr<ProjectDocument> document;
    QStringList alerts;
    QList<QStringList> buttons;
    // Read when an alert comes up, so set it before the action that raises the alert.
    int answer = 0;

    void SetUp() override
    {
        if (!MediaFixtures::ffmpegAvailable())
            GTEST_SKIP() << "the ffmpeg program is missing";
        ASSERT_TRUE(folder.isValid());
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::moveOrCopyVideo),
            QStringLiteral("Copy video to project"));
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts << alert.text();
            buttons << alertButtonTitles(alert);
            failIfLeftOpen(alert);
            // The press waits for the event loop, so the responder returns first; with the alert
            // as context, the timer is dropped if the alert dies earlier.
            QTimer::singleShot(0, &alert, [&alert, index = answer] { alert.pressButton(index); });
        });
        document = std::make_shared<ProjectDocument>();
        ASSERT_FALSE(projecttest::saveAs(*document, folder.filePath(QStringLiteral("Match.Qorlproject"))).has_value());
        showWindow();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped SetUp too, and then no document was made.
        if (document) {
            document->close();
            // Lets events queued by the closing run while the document still exists.
            spinEventLoop(20);
            document.reset();
        }
        SkinnedAlert::setTestResponder({});
        Preferences::remove(QString::fromLatin1(PreferenceIdentifier::General::moveOrCopyVideo));
    }

    void showWindow()
    {
        document->makeWindowControllers();
        document->showWindows();
        ASSERT_TRUE(waitUntil([&] { return window() != nullptr; }));
        window()->resize(1280, 800);
    }
    std::vector<std::shared_ptr<AngleVideo>> videos() const { return document->projectAngles().angles()->allVideos(); }
    // `source` copied into the test's folder as `name`, then imported as a new angle.
    void addAngle(const QString& source, const QString& name)
    {
        const QString copy = folder.filePath(name);
        ASSERT_TRUE(QFile::copy(source, copy)) << source.toStdString();
        bool imported = false;
        // An immediate failure comes back as the return value, success only through the callback,
        // so both are checked.
        ASSERT_FALSE(AddVideoFiles::importVideoFile(*document, copy, AddVideoFiles::Mode::newAngle,
            [&](bool success, const std::optional<DocumentFailure>&) { imported = success; }));
        ASSERT_TRUE(waitUntil([&] { return imported; }));
    }
    // Saved as `name` into $QUORLANE_SCREENSHOT_DIR when that is set.
    void screenshot(QWidget* shown, const char* name) const
    {
        const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        spinEventLoop(400);
        QDir().mkpath(shots);
        EXPECT_TRUE(shown->grab().save(QDir(shots).filePath(QString::fromLatin1(name))));
    }
    MainWindowController* controller() const { return SkinnedProjectWindows::mainWindowController(*document); }
    QMainWindow* window() const { return controller() ? controller()->mainWindow() : nullptr; }
};
