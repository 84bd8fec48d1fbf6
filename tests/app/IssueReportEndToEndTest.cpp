// Help ▸ Report an Issue… as a user goes through it: the form, a refused incomplete form, the delivery to the issue
// endpoint with its four attachments and the confirmation; an older build is asked to update first.
#include "app/AppDelegate.h"
#include "app/ui/IssueReportView.h"
#include "app/ui/SplashViewController.h"
#include "app/ui/SplashWindowController.h"
#include "platform/UserDefaults.h"
#include "services/AvailableVersion.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/Reachability.h"
#include "services/vSlack.h"
#include "tests/app/ApplicationDefaults.h"
#include "tests/common/ReportServer.h"
#include "tests/common/TestSupport.h"
#include "widgets/SkinnedAlert.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using IssueKeys = PreferenceIdentifier::General;

// Runs the app delegate on a defaults file of its own, with the issue endpoint pointing at a local
// server that records requests. Members are destroyed in reverse order, so the temporary folder
// outlasts the defaults stored in it.
struct IssueReport : ::testing::Test {
    QTemporaryDir temporary;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    ReportServer server;
    std::unique_ptr<AppDelegate> delegate;
    // Each alert as it shows: its text, and the issue form's view when it is the form.
    QStringList texts;
    // Called for each alert, with a null view when the alert is not the form. A test must set it
    // before choosing the command, as calling an empty std::function throws.
    std::function<void(SkinnedAlert&, IssueReportView*)> answer;
    // Stays true once an alert has appeared while the Sending… window was visible.
    bool sendingShown = false;

    void SetUp() override
    {
        // The defaults come first, as the preferences below are meant for them, and the delegate
        // is created last so that it starts with the endpoint, the user name and the responder in
        // place.
        useApplicationDefaults(defaults);
        // The available version is shared by the whole process; a fresh value keeps a newer build
        // set elsewhere from bringing up the update question.
        AvailableVersion::shared() = AvailableVersion();
        Preferences::set(QString::fromLatin1(vSlack::endpointKey), server.url());
        Preferences::set(QString::fromLatin1(IssueKeys::userName), "Ann Coach");
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            texts.append(alert.text());
            for (QWidget* window : QApplication::topLevelWidgets())
                sendingShown |= window->objectName() == "issueReportSending" && window->isVisible();
            // The cast gives null for an alert without an accessory view or with one of another
            // class, which is how `answer` tells the form from a plain message.
            answer(alert, qobject_cast<IssueReportView*>(alert.accessoryView()));
        });
        delegate = std::make_unique<AppDelegate>();
    }
    void TearDown() override
    {
        // The delegate goes while the responder and the test's defaults are still in place; the
        // shared settings are reset after it, so that they do not reach the next test.
        delegate.reset();
        SkinnedAlert::setTestResponder({});
        AvailableVersion::shared() = AvailableVersion();
        UserDefaults::setStandardForTesting(nullptr);
    }

    // Goes through the splash window's menu button, as a user without an open project would. The
    // form and its questions run inside `trigger()`, so a test can count `texts` as soon as this
    // returns.
    void chooseReportIssue()
    {
        QMenu* menu = delegate->splashWindowController()->contentViewController()->applicationMenuButton()->menu();
        QAction* item = menu->findChild<QAction*>("reportIssue");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), "Report an Issue…");
        item->trigger();
    }
    static void press(SkinnedAlert& alert, int index)
    {
        // Pressed from the event loop, once the responder has returned; the timer is dropped if
        // the alert is destroyed before that.
        QTimer::singleShot(0, &alert, [&alert, index] { alert.pressButton(index); });
    }
};

} // namespace

TEST_F(IssueReport, AnIncompleteFormComesBackThenTheReportIsDeliveredAndConfirmed)
{
    int forms = 0;
    // Presses the first button throughout: Send on the form, the single answer on a message. The
    // first form lacks an e-mail address and is refused; the second must still hold the typed
    // issue and steps, and gets the address.
    answer = [&](SkinnedAlert& alert, IssueReportView* view) {
        if (!view) {
            press(alert, 0);
            return;
        }
        ++forms;
        EXPECT_EQ(view->name()->text(), "Ann Coach");
        QStringList titles;
        for (QPushButton* button : alert.alertButtons())
            titles.append(button->text());
        EXPECT_EQ(titles, QStringList({ "Send", "Cancel" }));
        if (forms == 1) {
            EXPECT_TRUE(view->email()->text().isEmpty());
            view->issue()->setPlainText("The timeline froze");
            view->steps()->setPlainText("1. Tag\n2. Zoom");
        } else {
            EXPECT_EQ(view->issue()->toPlainText(), "The timeline froze");
            EXPECT_EQ(view->steps()->toPlainText(), "1. Tag\n2. Zoom");
            view->email()->setText("ann@example.com");
        }
        press(alert, 0);
    };
    bool finished = false;
    bool delivered = false;
    // Connected before the command is chosen, so that the signal cannot be missed.
    QObject::connect(delegate.get(), &AppDelegate::issueReportFinished, [&](bool outcome) {
        finished = true;
        delivered = outcome;
    });
    chooseReportIssue();
    // The form has gone; the report travels while the Sending… window shows.
    bool sending = false;
    // Looked at before `waitUntil`, which runs the event loop: the delivery could finish there and
    // the window be gone.
    for (QWidget* window : QApplication::topLevelWidgets())
        sending |= window->objectName() == "issueReportSending" && window->isVisible();
    EXPECT_TRUE(sending);
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_TRUE(delivered);
    EXPECT_EQ(forms, 2);
    EXPECT_FALSE(sendingShown) << "the outcome follows the Sending… window";
    // The four alerts are the form, the refusal, the form again and the confirmation, so the
    // messages stand at 1 and 3.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[1], "Please provide an e-mail address and at least an issue description.");
    EXPECT_TRUE(texts[3].startsWith("We received the issue report"));

    ASSERT_EQ(server.requests.size(), 1);
    // The positions are part of what the endpoint receives: the e-mail address is the second field
    // of the first attachment, the issue is the third attachment and the steps are the fourth.
    const QJsonArray attachments = server.requests[0].json()["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 4);
    EXPECT_EQ(attachments[0]["fields"].toArray()[1].toObject()["value"], "ann@example.com");
    EXPECT_EQ(attachments[2]["text"], "The timeline froze");
    EXPECT_EQ(attachments[3]["text"], "1. Tag\n2. Zoom");
    // The address was empty on the first form; after the delivery it is kept for the next report.
    EXPECT_EQ(Preferences::getString(QString::fromLatin1(IssueKeys::userEmail), {}), "ann@example.com");
}

TEST_F(IssueReport, AnOlderBuildIsAskedToUpdateFirstAndNoLeadsToTheForm)
{
    // High enough to count as newer than the running build, which brings the update question
    // before the form.
    AvailableVersion::shared().versionBuild = 999999;
    AvailableVersion::shared().versionNumber = "9.9";
    int forms = 0;
    answer = [&](SkinnedAlert& alert, IssueReportView* view) {
        forms += view ? 1 : 0;
        // No to the update, Cancel to the form.
        press(alert, 1);
    };
    chooseReportIssue();
    // Exactly two alerts: the update question, then the form that follows its No.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith("You are running an older version of Quorlane 0.0.0. Please try to upgrade to the "
                                    "latest version 9.9"))
        << texts[0].toStdString();
    EXPECT_EQ(forms, 1);
    // Gives a report sent by mistake time to reach the server; checked at once, the empty list
    // would prove little.
    spinEventLoop(100);
    EXPECT_TRUE(server.requests.isEmpty());
}

// Without an endpoint nothing travels: the form gives the support address, also when the network looks down, and
// shows the report it would send as text, kept up to date as the fields are typed and naming the system's facts
// plainly; "Copy and Close" puts it on the clipboard, "Close" leaves it be.
TEST_F(IssueReport, WithoutAnEndpointTheFormSaysWhereToWriteAndGivesTheReportToCopy)
{
    // SetUp has stored the server's address, so it is overwritten here. The server goes on
    // listening, and its empty request list shows that nothing was sent.
    Preferences::set(QString::fromLatin1(vSlack::endpointKey), QString());
    Preferences::set(QString::fromLatin1(IssueKeys::sportDetectionSupportAddress), "support@example.com");
    for (const bool connected : { true, false }) {
        SCOPED_TRACE(connected ? "connected" : "network down");
        Reachability::setConnectedForTesting(connected);
        // A known text, set anew in both rounds, shows whether Close left the clipboard alone;
        // otherwise the report copied in the first round would still be there in the second.
        QGuiApplication::clipboard()->setText("before");
        texts.clear();
        QStringList titles;
        QString shown;
        answer = [&](SkinnedAlert& alert, IssueReportView* view) {
            for (QPushButton* button : alert.alertButtons())
                titles.append(button->text());
            ASSERT_NE(view, nullptr);
            ASSERT_NE(view->reportText(), nullptr);
            EXPECT_TRUE(view->reportText()->isReadOnly());
            view->email()->setText("ann@example.com");
            view->issue()->setPlainText("The timeline stops scrolling");
            view->steps()->setPlainText("Open a project");
            // Read after the fields are filled and before a button is pressed, so it shows that
            // the text follows the typing while the form is open.
            shown = view->reportText()->toPlainText();
            // The connected round presses "Copy and Close", the other "Close", which is why the
            // clipboard is expected to hold the report in one and "before" in the other.
            press(alert, connected ? 0 : 1);
        };
        chooseReportIssue();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts[0].contains("support@example.com"));
        EXPECT_EQ(titles, QStringList({ "Copy and Close", "Close" }));
        for (const char* part : { "Name: Ann Coach", "Email: ann@example.com", "Version Qorl: ",
                 "Description:\nThe timeline stops scrolling", "Steps:\nOpen a project", "Free diskspace: ",
                 "\nOperating system: ", "\nHardware: " })
            EXPECT_TRUE(shown.contains(part)) << part << " in " << shown.toStdString();
        // The posted body's titles for the endpoint are named plainly here.
        for (const char* title : { "macOS", "Mac hardware" })
            EXPECT_FALSE(shown.contains(title)) << title << " in " << shown.toStdString();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), connected ? shown : QString("before"));
        EXPECT_TRUE(server.requests.isEmpty());
    }
    // The override is static and outlives the fixture, so it is lifted here for the tests that
    // follow.
    Reachability::setConnectedForTesting(std::nullopt);
}

// With an endpoint and the network down the form is not offered: it could not be sent.
TEST_F(IssueReport, WithAnEndpointAndTheNetworkDownTheReportIsRefused)
{
    Reachability::setConnectedForTesting(false);
    answer = [&](SkinnedAlert& alert, IssueReportView*) { press(alert, 0); };
    chooseReportIssue();
    // Lifted before the ASSERT, which returns from the test when it fails and would otherwise
    // leave the network marked as down.
    Reachability::setConnectedForTesting(std::nullopt);
    // One alert, the refusal: had the form been offered as well, there would be more texts or a
    // different first one.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith("Unable to send an issue report!")) << texts[0].toStdString();
}
