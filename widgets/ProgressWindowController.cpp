/*
 * Builds a small tool window, a bar above a centred label, on the first show and hands it to the
 * base class, which does the showing. The message lives in a string from construction on, so it
 * can be set before the label exists; loading the window copies it into the label.
 */
#include "widgets/ProgressWindowController.h"

#include "platform/Localized.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

ProgressWindowController::ProgressWindowController(QObject* parent)
    : SkinnedWindowController(QStringLiteral("ProgressWindow"), parent)
    , m_message(defaultMessage())
{
}

QString ProgressWindowController::defaultMessage()
{
    return localized("Creating project. Please wait...", "progress window message");
}

void ProgressWindowController::showWindow()
{
    if (!window()) {
        auto* progressWindow = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
        progressWindow->setObjectName(QStringLiteral("ProgressWindow"));
        progressWindow->setWindowTitle(QStringLiteral("Quorlane"));
        auto* layout = new QVBoxLayout(progressWindow);
        m_progress = new QProgressBar(progressWindow);
        m_progress->setTextVisible(false);
        m_messageLabel = new QLabel(progressWindow);
        m_messageLabel->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_progress);
        layout->addWidget(m_messageLabel);
        progressWindow->resize(360, 90);
        // Comes after the children are made, because `windowDidLoad` uses the label and the bar
        // without a null check.
        setWindow(progressWindow);
    }
    SkinnedWindowController::showWindow();
}

void ProgressWindowController::windowDidLoad()
{
    m_messageLabel->setText(m_message);
    // A range of nothing makes the bar a running busy indicator.
    m_progress->setRange(0, 0);
}
