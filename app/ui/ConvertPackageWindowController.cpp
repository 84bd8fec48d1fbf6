/*
 * Builds a small dialog with two labels, a progress bar and a status text, which outside code
 * fills through the accessors, and forwards its two buttons to replaceable callbacks. Either
 * button first runs its callback, if one is set, and then closes the window.
 */
#include "app/ui/ConvertPackageWindowController.h"

#include "platform/Localized.h"
#include "widgets/HelpButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ConvertPackageWindowController::ConvertPackageWindowController(QObject* parent)
    : SkinnedWindowController(QStringLiteral("ConvertPackageWindowController"), parent)
{
    auto* window = new QWidget(nullptr, Qt::Dialog);
    window->setObjectName(QStringLiteral("ConvertPackageWindowController"));
    // Closing only hides the window, so the label, bar and button pointers kept in the members
    // stay valid afterwards.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(window);
    m_packageName = new QLabel(window);
    m_packageName->setObjectName(QStringLiteral("packageName"));
    QFont bold = m_packageName->font();
    bold.setBold(true);
    m_packageName->setFont(bold);
    m_conversionMessage = new QLabel(window);
    m_conversionMessage->setObjectName(QStringLiteral("conversionMessage"));
    m_progress = new QProgressBar(window);
    m_progress->setObjectName(QStringLiteral("progress"));
    // Progress is set in thousandths: a value of 250 fills a quarter of the bar.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_statusMessage = new QLabel(window);
    m_statusMessage->setObjectName(QStringLiteral("statusMessage"));
    m_statusMessage->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    m_cancelBtn = new QPushButton(localized("Cancel", "cancel button"), window);
    m_cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    m_openBtn = new QPushButton(localized("Open", "import sportscode"), window);
    m_openBtn->setObjectName(QStringLiteral("openBtn"));
    // Nothing in this class enables Open; whoever supplies the result does so through openBtn().
    m_openBtn->setEnabled(false);
    buttons->addStretch();
    buttons->addWidget(m_cancelBtn);
    buttons->addWidget(m_openBtn);
    for (QWidget* each :
        std::initializer_list<QWidget*> { m_packageName, m_conversionMessage, m_progress, m_statusMessage })
        layout->addWidget(each);
    layout->addLayout(buttons);
    // A small window that fits its texts.
    m_progress->setMinimumWidth(460);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_openBtn, &QPushButton::clicked, this, &ConvertPackageWindowController::openPressed);
    connect(m_cancelBtn, &QPushButton::clicked, this, &ConvertPackageWindowController::cancelPressed);
    setWindow(window);
    HelpButton::placeInCorner(window, QStringLiteral("Convert another tool's package"));
}

void ConvertPackageWindowController::openPressed()
{
    // Copied first: the action may replace itself.
    if (auto action = openCallback)
        action();
    // Runs on this object after the action has returned, so an action must not delete the
    // controller.
    closeWindow();
}

void ConvertPackageWindowController::cancelPressed()
{
    // Copied for the same reason as in openPressed(): the action may assign cancelCallback while
    // it runs.
    if (auto action = cancelCallback)
        action();
    closeWindow();
}
