/*
 * Ties two menu actions to one undo manager, in both directions. Triggering an action goes through
 * trigger() to the bound manager, and what the manager posts comes back through the observer into
 * refresh(), which recomputes titles and enabled states. setUndoManager() changes the manager
 * pointer and the observer together, so the two stay in step.
 */
#include "platform/UndoActionBinding.h"

#include "platform/UndoManager.h"

#include <QAction>
#include <QDebug>

#include <exception>

UndoActionBinding::UndoActionBinding(QAction* undoAction, QAction* redoAction, QObject* parent)
    : QObject(parent)
    , m_undoAction(undoAction)
    , m_redoAction(redoAction)
{
    if (undoAction)
        connect(undoAction, &QAction::triggered, this, [this] { trigger(true); });
    if (redoAction)
        connect(redoAction, &QAction::triggered, this, [this] { trigger(false); });
    // No manager is bound yet, so this sets the plain titles and disables both actions.
    refresh();
}

UndoActionBinding::~UndoActionBinding()
{
    NotificationCenter::defaultCenter().removeObserver(m_observer);
}

void UndoActionBinding::setUndoManager(UndoManager* manager)
{
    if (manager == m_manager)
        return;
    NotificationCenter::defaultCenter().removeObserver(m_observer);
    // Forgets the removed token, so that neither a later rebind nor the destructor uses it again.
    m_observer = {};
    m_manager = manager;
    if (manager) {
        // Every notification of the manager may change a title or the enabled state.
        m_observer = NotificationCenter::defaultCenter().addObserver(
            QString(), manager, NotificationCenter::Delivery::PostingThread, [this](const Notification& notification) {
                // This one arrives from the manager's destructor, so the pointer has to go rather
                // than be kept for another refresh.
                if (notification.name == UndoManager::willBeDestroyedNotification)
                    setUndoManager(nullptr);
                else
                    refresh();
            });
    }
    refresh();
}

void UndoActionBinding::refresh()
{
    // Without a manager this is false, which also keeps the canUndo() and canRedo() calls below
    // from going through a null pointer. It is false during a replay too, when the manager would
    // refuse another undo or redo.
    const bool idle = m_manager && !m_manager->isUndoing() && !m_manager->isRedoing();
    if (m_undoAction) {
        m_undoAction->setText(
            m_manager ? m_manager->undoMenuItemTitle() : UndoManager::undoMenuTitleForUndoActionName(QString()));
        m_undoAction->setEnabled(idle && m_manager->canUndo());
    }
    if (m_redoAction) {
        m_redoAction->setText(
            m_manager ? m_manager->redoMenuItemTitle() : UndoManager::redoMenuTitleForUndoActionName(QString()));
        m_redoAction->setEnabled(idle && m_manager->canRedo());
    }
}

void UndoActionBinding::trigger(bool undoing)
{
    if (!m_manager)
        return;
    // No exception may cross into the event loop; the manager is consistent again after one.
    try {
        if (undoing)
            m_manager->undo();
        else
            m_manager->redo();
    } catch (const std::exception& error) {
        qWarning() << "UndoActionBinding ::" << (undoing ? "undo" : "redo") << "failed:" << error.what();
    } catch (...) {
        qWarning() << "UndoActionBinding ::" << (undoing ? "undo" : "redo") << "failed";
    }
    // Also reached after a failed replay, so the menu shows what the stacks hold now.
    refresh();
}
