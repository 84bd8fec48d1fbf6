#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct QorlLogging;

// The crash window's form: after a crash the user gives a name, an e-mail address and what happened, and Send
// hands the crash files and the log lines of the earlier runs to the issue endpoint in the background, closing
// the window at once. Cancel asks first. A build without an issue endpoint offers no Send: it says where the
// crash file lies and whom to write to, and shows the report as text, which "Copy and Close" puts on the
// clipboard. Main thread only.
class CrashHandlerViewController : public QWidget {
    Q_OBJECT
public:
    // Crash files and log attachments are read up to this many bytes (a log drops its oldest lines).
    static constexpr qint64 maximumAttachmentBytes = 1 << 20;
    static constexpr int maximumInternalLines = 100;

    explicit CrashHandlerViewController(QWidget* parent = nullptr);

    QStringList resources;
    QDateTime lastLaunchDate;
    QDateTime startDate;

    QLineEdit* name() const { return m_name; }
    QLineEdit* email() const { return m_email; }
    QPlainTextEdit* userDescription() const { return m_userDescription; }
    // "Send", or "Copy and Close" in a build without an endpoint.
    QPushButton* sendButton() const { return m_sendButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QLabel* note() const { return m_note; }
    // The report as text, shown only in a build without an endpoint.
    QPlainTextEdit* reportText() const { return m_report; }

    // The form's fields from the settings and the focus on the first empty one.
    void viewDidAppear();
    void send();
    // Puts the report's text on the clipboard and closes, keeping the typed name and e-mail as Send does.
    void copyAndClose();
    void cancel();

    // The attachments of a report: the files, then "system.log" (all entries) and "internal.log" (the 100 oldest),
    // oldest first, each present only with entries; a device's identity in a line is left out.
    static QJsonArray reportAttachments(const QStringList& files);
    // The form's sentence on what the report carries.
    static QString attachmentSummary(const QStringList& files);
    QLabel* attached() const { return m_attached; }
    // "[yyyy-MM-dd HH.mm.ss.SSSS] [<type>] <message>".
    static QString logLine(const QorlLogging& entry);

signals:
    // The window should close.
    void finished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void storeSender() const;
    void refreshReportText();

    QLineEdit* m_name = nullptr;
    QLabel* m_attached = nullptr;
    QLineEdit* m_email = nullptr;
    QPlainTextEdit* m_userDescription = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_reportTitle = nullptr;
    QPlainTextEdit* m_report = nullptr;
    // The attachments the text shows, read once as the form appears.
    QJsonArray m_reportAttachments;
};
