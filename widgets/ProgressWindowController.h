#pragma once

#include "widgets/SkinnedWindowController.h"


class QLabel;
class QProgressBar;

// A small floating window with a busy indicator and one line of text, shown while a long task runs (creating a
// project, moving or copying a video into it). The owner sets the message before the window is first shown and
// closes the window when the task ends. Main thread only.
class ProgressWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit ProgressWindowController(QObject* parent = nullptr);

    static QString defaultMessage();
    const QString& message() const { return m_message; }
    void setMessage(const QString& message) { m_message = message; }

    QLabel* messageLabel() const { return m_messageLabel; }
    QProgressBar* progress() const { return m_progress; }

    // Builds the window on first use, then shows it.
    void showWindow() override;

protected:
    void windowDidLoad() override;

private:
    QString m_message;
    QLabel* m_messageLabel = nullptr;
    QProgressBar* m_progress = nullptr;
};
