/*
 * Lays out the issue form and, when asked, a read-only text that mirrors it. The constructor
 * creates the four inputs, fills the e-mail and the name from the preferences, and then either
 * stops or adds the report text and ties the inputs' change signals to refreshReportText. That
 * method rebuilds the whole text from the current inputs, so there is no partial state to keep in
 * step.
 */
#include "app/ui/IssueReportView.h"

#include "platform/Localized.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/vSlack.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

IssueReportView::IssueReportView(bool showsReportText, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("IssueReportView"));
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    m_email = new QLineEdit(this);
    m_email->setObjectName(QStringLiteral("email"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_issue = new QPlainTextEdit(this);
    m_issue->setObjectName(QStringLiteral("issue"));
    m_steps = new QPlainTextEdit(this);
    m_steps->setObjectName(QStringLiteral("steps"));
    // The form is as tall as its parts want, and a text view wants about 200 points: bounded, the form with the
    // report to copy and its help button fits a 768-line screen.
    for (QPlainTextEdit* text : { m_issue, m_steps }) {
        text->setMinimumSize(380, 90);
        text->setMaximumHeight(120);
        // The text views follow the skin's text colours, as the line fields do.
        text->setBackgroundRole(QPalette::Base);
        text->setForegroundRole(QPalette::Text);
    }
    form->addRow(localized("E-mail:", "issue report"), m_email);
    form->addRow(localized("Name:", "issue report"), m_name);
    form->addRow(localized("Issue:", "issue report"), m_issue);
    form->addRow(localized("Steps to reproduce:", "issue report"), m_steps);

    const QString email
        = Preferences::getString(QString::fromLatin1(PreferenceIdentifier::General::userEmail), QString());
    if (!email.isEmpty())
        m_email->setText(email);
    const QString name
        = Preferences::getString(QString::fromLatin1(PreferenceIdentifier::General::userName), QString());
    if (!name.isEmpty())
        m_name->setText(name);

    // Stopping here leaves m_report null and nothing connected, which matters because
    // refreshReportText uses m_report unchecked.
    if (!showsReportText)
        return;
    m_report = new QPlainTextEdit(this);
    m_report->setObjectName(QStringLiteral("reportText"));
    m_report->setReadOnly(true);
    // setReadOnly picks interaction flags of its own, so these come after it; the keyboard flag
    // lets the report be selected and copied without a mouse.
    m_report->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_report->setMinimumSize(380, 140);
    m_report->setMaximumHeight(170);
    m_report->setBackgroundRole(QPalette::Base);
    m_report->setForegroundRole(QPalette::Text);
    form->addRow(localized("Report to copy:", "issue report, build without an endpoint"), m_report);
    // Connected after the stored e-mail and name went in, so filling them fires no refresh; the
    // direct call at the end makes the first text instead.
    connect(m_email, &QLineEdit::textChanged, this, &IssueReportView::refreshReportText);
    connect(m_name, &QLineEdit::textChanged, this, &IssueReportView::refreshReportText);
    connect(m_issue, &QPlainTextEdit::textChanged, this, &IssueReportView::refreshReportText);
    connect(m_steps, &QPlainTextEdit::textChanged, this, &IssueReportView::refreshReportText);
    refreshReportText();
}

void IssueReportView::refreshReportText()
{
    // A name of blanks trims to nothing and goes on as nullopt, while "  Ann " becomes "Ann". The
    // issue and the steps keep their blanks and line breaks as typed.
    const QString name = m_name->text().trimmed();
    m_report->setPlainText(vSlack::issueReportText(vSlack::issueReportBody(m_email->text().trimmed(),
        name.isEmpty() ? std::nullopt : std::optional<QString>(name), m_issue->toPlainText(),
        m_steps->toPlainText())));
}
