#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

// The inputs of the issue report form (the accessory of its alert): e-mail, name, the issue and the steps to
// reproduce it. The e-mail and the name start with the stored ones. In a build that cannot send reports, the report
// they make shows below them as text to copy, kept up to date as they are typed. Main thread only.
class IssueReportView : public QWidget {
    Q_OBJECT
public:
    explicit IssueReportView(bool showsReportText = false, QWidget* parent = nullptr);

    QLineEdit* email() const { return m_email; }
    QLineEdit* name() const { return m_name; }
    QPlainTextEdit* issue() const { return m_issue; }
    QPlainTextEdit* steps() const { return m_steps; }
    // The report as text; null unless shown.
    QPlainTextEdit* reportText() const { return m_report; }

private:
    QLineEdit* m_email = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_issue = nullptr;
    QPlainTextEdit* m_steps = nullptr;
    QPlainTextEdit* m_report = nullptr;

    void refreshReportText();
};
