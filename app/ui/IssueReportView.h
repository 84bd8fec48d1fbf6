#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

// The inputs of the issue report form (the accessory of its alert): e-mail, name, the issue and the steps to
// reproduce it. The e-mail and the name start with the stored ones. Main thread only.
class IssueReportView : public QWidget {
    Q_OBJECT
public:
    explicit IssueReportView(QWidget* parent = nullptr);

    QLineEdit* email() const { return m_email; }
    QLineEdit* name() const { return m_name; }
    QPlainTextEdit* issue() const { return m_issue; }
    QPlainTextEdit* steps() const { return m_steps; }

private:
    QLineEdit* m_email = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_issue = nullptr;
    QPlainTextEdit* m_steps = nullptr;
};
