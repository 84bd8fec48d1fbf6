/*
 * Renders two documentation pictures from live windows, the crash window and the issue report
 * form, and saves them as PNG files in the folder named by QUORLANE_SCREENSHOT_DIR. Preferences
 * are first pointed at a temporary defaults file and filled with sample values, before either
 * window is created. The crash window is driven directly, while the form is reached through the
 * alert test responder, which has to be installed before reportIssue is called.
 */
#include "app/AppDelegate.h"
#include "app/ui/CrashHandlerViewController.h"
#include "app/ui/CrashHandlerWindowController.h"
#include "app/ui/IssueReportView.h"
#include "platform/UserDefaults.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/vSlack.h"
#include "tests/app/ApplicationDefaults.h"
#include "tests/common/TestSupport.h"
#include "widgets/SkinnedAlert.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// Pictures for the documentation, made on request only, under a display with a window manager:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a env QT_QPA_PLATFORM=xcb tests_app
//   --gtest_also_run_disabled_tests --gtest_filter='ReportFormScreenshots.DISABLED_*'
TEST(ReportFormScreenshots, DISABLED_TheCrashWindowAndTheIssueReportForm)
{
    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    // Declared before the delegate, so the folder is deleted after the delegate has been
    // destroyed.
    QTemporaryDir temporary;
    useApplicationDefaults(std::make_shared<UserDefaults>(temporary.filePath("defaults.plist")));
    Preferences::set(QString::fromLatin1(vSlack::endpointKey), QStringLiteral("https://reports.example.com/issue"));
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::userName), QStringLiteral("Ann Coach"));
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::userEmail), QStringLiteral("ann@example.com"));
    AppDelegate delegate;

    {
        CrashHandlerWindowController crash;
        crash.showWindow();
        ASSERT_TRUE(waitUntil([&] { return crash.window()->isVisible(); }));
        crash.contentViewController()->userDescription()->setPlainText(
            QStringLiteral("I was tagging the second half while recording two cameras when the window closed."));
        spinEventLoop(500);
        EXPECT_TRUE(crash.window()->grab().save(QDir(folder).filePath(QStringLiteral("crash-report-window.png"))));
        crash.closeWindow();
    }

    // Stays false when no alert appears, when its accessory is not an IssueReportView or when the
    // picture cannot be saved, so the one check after reportIssue covers these three cases.
    bool grabbed = false;
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        auto* view = qobject_cast<IssueReportView*>(alert.accessoryView());
        if (view) {
            view->issue()->setPlainText(QStringLiteral("The event viewer stays empty after importing a CSV timeline."));
            view->steps()->setPlainText(
                QStringLiteral("1. Open a project\n2. File > Import CSV\n3. Open the event viewer"));
        }
        // Bound to the alert, so the timer does not fire on an alert that is already destroyed.
        QTimer::singleShot(500, &alert, [&alert, &grabbed, folder, view] {
            if (view)
                grabbed = alert.grab().save(QDir(folder).filePath(QStringLiteral("issue-report-form.png")));
            // The last button is pressed even when the accessory was of another type, so that the
            // alert does not stay open.
            alert.pressButton(int(alert.alertButtons().size()) - 1);
        });
    });
    delegate.reportIssue();
    SkinnedAlert::setTestResponder({});
    EXPECT_TRUE(grabbed);
    UserDefaults::setStandardForTesting(nullptr);
}
