/*
 * Runs an issue report from the first checks to the delivery's outcome. The checks for a
 * connection and for a newer build come first and may end the run; then a modal form collects the
 * texts. A complete report is delivered on a pool thread, and its result returns to the main
 * thread, which shows the outcome and emits issueReportFinished. Without a report endpoint the
 * same form only offers its text for the clipboard.
 */
#include "app/AppDelegate.h"

#include "app/ui/IssueReportView.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/ThreadPoolWork.h"
#include "services/AvailableVersion.h"
#include "services/Bundle.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/Reachability.h"
#include "services/SystemInformation.h"
#include "services/vSlack.h"
#include "widgets/SkinnedAlert.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Shown while the report travels; the outcome's alert follows once it has closed.
QDialog* issueReportSendingWindow()
{
    // The window hints leave a title bar without a close button. The window can still go away
    // early, for example by Escape, and it deletes itself on closing, so the caller keeps it in a
    // QPointer.
    auto* window = new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->setObjectName(QStringLiteral("issueReportSending"));
    window->setWindowTitle(localized("Report an Issue", "issue report"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(new QLabel(localized("Sending…", "issue report being sent"), window));
    auto* progress = new QProgressBar(window);
    // An empty range makes the bar a busy indicator, as the delivery reports no progress.
    progress->setRange(0, 0);
    layout->addWidget(progress);
    return window;
}

// Picks one of three texts: the request to fill in the form where an endpoint exists, else a
// notice naming the support address, else a notice that there is none.
QString issueReportFormText()
{
    QString text = localized("Please fill in the form below and provide as much information as possible. Please note "
                             "that when sending an issue report we will receive information about the versions of "
                             "Qorl and macOS to help us solve any issues as quickly as possible.",
        "issue report");
    if (vSlack::hasEndpoint())
        return text;
    const QString address = vSlack::supportAddress();
    return address.isEmpty()
        ? localized("This copy of Quorlane cannot send issue reports, and no support address was configured.",
            "issue report, no endpoint, no support address")
        : localized("This copy of Quorlane cannot send issue reports. Please write to %@ and describe the issue "
                    "there.",
            "issue report, no endpoint", address);
}

void storeIssueReporter(const QString& email, const QString& name)
{
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::userEmail), email);
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::userName), name);
}

} // namespace

// Starts with an empty form and with the version comparison on.
void AppDelegate::reportIssue()
{
    reportIssue(std::nullopt, std::nullopt, false);
}

void AppDelegate::reportIssue(
    const std::optional<QString>& issue, const std::optional<QString>& steps, bool skipVersionComparison)
{
    const QString ok = localized("Ok", "default ok button");
    // A build without a report endpoint sends nothing: its form only gives the support address.
    if (vSlack::hasEndpoint() && !Reachability::isConnected()) {
        Functions::runModalAlert(localized("Unable to send an issue report!\n\nPlease make sure your internet "
                                           "connection is available.",
                                     "error sending an issue report!"),
            { ok }, AlertStyle::warning);
        return;
    }
    const AvailableVersion& offered = AvailableVersion::shared();
    // "Yes" opens the update window and ends this run. "No" calls this method again with the
    // comparison off, so the question is not repeated and the form follows.
    if (!skipVersionComparison && offered.offersUpdate(buildNumber())) {
        const QString running = Bundle::main().shortVersion().value_or(QStringLiteral("0.0.0"));
        if (Functions::confirm(localized("You are running an older version of Quorlane %@. Please try to upgrade to "
                                         "the latest version %@ before filing an issue report as the issue may "
                                         "already be fixed. Do you want to update now?",
                "issue report on older version, args: current version, latest version", running,
                offered.versionNumber)))
            showUpdateWindow();
        else
            reportIssue(std::nullopt, std::nullopt, true);
        return;
    }

    const bool canSend = vSlack::hasEndpoint();
    SkinnedAlert form;
    form.setObjectName(QStringLiteral("issueReportForm"));
    form.setAlertStyle(AlertStyle::informational);
    form.setText(issueReportFormText());
    // Where nothing can be sent, the form makes the report as text to copy into a message of the user's own.
    auto* view = new IssueReportView(!canSend);
    form.setAccessoryView(view);
    form.setHelpAnchor(QStringLiteral("Crash and issue reports"));
    form.addButtonWithTitle(
        canSend ? localized("Send", "button send issue report") : localized("Copy and Close", "button copy issue report"));
    form.addButtonWithTitle(canSend ? localized("Cancel", "button cancel") : localized("Close", "button close"));
    if (issue)
        view->issue()->setPlainText(*issue);
    if (steps)
        view->steps()->setPlainText(*steps);
    // The cursor starts in the first field that still needs text: the e-mail address if it is
    // empty, else the issue. The cast gives both branches the common type QWidget*, which the two
    // unrelated editor classes lack.
    form.setInitialFocus(view->email()->text().isEmpty() ? static_cast<QWidget*>(view->email()) : view->issue());
    const int answer = form.runModal();

    // E-mail address and name are trimmed for sending and storing. Issue and steps stay exactly as
    // typed, so that a repeated form shows them unchanged.
    const QString email = view->email()->text().trimmed();
    const QString name = view->name()->text().trimmed();
    const QString issueText = view->issue()->toPlainText();
    const QString stepsText = view->steps()->toPlainText();
    // Only the first button copies; closing the form with the other one leaves the clipboard
    // alone.
    if (!canSend && answer == ModalResponse::firstButton)
        QGuiApplication::clipboard()->setText(view->reportText()->toPlainText());
    if (canSend && answer == ModalResponse::firstButton) {
        // The issue is trimmed for this test only: a text of spaces and line breaks counts as
        // missing, just like an empty one.
        if (email.isEmpty() || issueText.trimmed().isEmpty()) {
            Functions::runModalAlert(localized("Please provide an e-mail address and at least an issue description.",
                                         "warning on issue report no email"),
                { ok }, AlertStyle::warning);
            // The repeated form stores what is typed there, the latest; this one's older fields must not win.
            reportIssue(issueText, stepsText, skipVersionComparison);
            return;
        } else {
            // The network never holds the main thread: the report travels on a pool thread.
            QPointer<QDialog> sending = issueReportSendingWindow();
            sending->show();
            QPointer<AppDelegate> self(this);
            const std::optional<QString> sentName = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
            // The texts are captured by value because this method returns before the delivery
            // ends. The two QPointers are only carried through the pool thread; they are tested
            // and used on the main thread, where their objects live.
            startOnThreadPool([self, sending, email, sentName, issueText, stepsText] {
                const bool delivered = vSlack::deliverIssueReport(email, sentName, issueText, stepsText);
                runOnMain([self, sending, delivered] {
                    // The sending window closes before the outcome shows, so the two are not on
                    // screen together. The delegate is tested after the outcome alert, since it
                    // may have gone while that was open; the signal therefore follows the user's
                    // answer.
                    if (sending)
                        sending->close();
                    vSlack::showIssueReportOutcome(delivered);
                    if (self)
                        emit self->issueReportFinished(delivered);
                });
            });
        }
    }
    // Reached after Send, Cancel, Copy and Close alike, without waiting for the delivery. Emptied
    // fields are stored too and replace the earlier values. The early returns above store nothing
    // here.
    storeIssueReporter(email, name);
}
