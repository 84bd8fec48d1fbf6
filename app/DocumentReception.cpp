#include "app/DocumentReception.h"

#include "app/QorlDocumentController.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QWidget>

namespace {

// The window the analyst last worked in, else any shown window.
void bringForward()
{
    QWidget* window = QApplication::activeWindow();
    if (!window) {
        for (QWidget* candidate : QApplication::topLevelWidgets())
            if (candidate->isVisible() && candidate->isWindow() && !(candidate->windowType() == Qt::Popup))
                window = candidate;
    }
    if (!window)
        return;
    window->raise();
    window->activateWindow();
}

} // namespace

DocumentReception::DocumentReception(SingleInstance& instance, QObject* parent)
    : QObject(parent)
{
    connect(&instance, &SingleInstance::documentsReceived, this, &DocumentReception::receive);
}

void DocumentReception::launchingFinished()
{
    m_launched = true;
    const QStringList pending = std::exchange(m_pending, {});
    if (!pending.isEmpty() || std::exchange(m_activationPending, false))
        handle(pending);
}

void DocumentReception::receive(const QStringList& paths)
{
    if (m_launched) {
        handle(paths);
        return;
    }
    if (paths.isEmpty())
        m_activationPending = true;
    m_pending.append(paths);
}

void DocumentReception::handle(const QStringList& paths)
{
    // Each document's window comes to the front as it is shown (an open one too); without any, the last one does.
    if (paths.isEmpty()) {
        bringForward();
        return;
    }
    if (auto* controller = QorlDocumentController::shared())
        controller->openDocumentsAndShow(paths);
}
