#pragma once

#include "platform/NotificationCenter.h"

#include <QObject>
#include <QPointer>

class QAction;
class UndoManager;

// Keeps a menu's Undo and Redo actions in step with one undo manager: their titles
// ("Undo X" / "Redo X"), whether they are enabled, and what triggering them does.
// Rebind when the active document changes; the binding lets go by itself when the manager
// is destroyed, and then shows plain disabled "Undo" / "Redo".
class UndoActionBinding : public QObject {
    Q_OBJECT
public:
    // Either action may be null; the binding does not own them.
    UndoActionBinding(QAction* undoAction, QAction* redoAction, QObject* parent = nullptr);
    ~UndoActionBinding() override;

    UndoManager* undoManager() const { return m_manager; }
    // Null unbinds.
    void setUndoManager(UndoManager* manager);

    void refresh();

private:
    void trigger(bool undoing);

    QPointer<QAction> m_undoAction;
    QPointer<QAction> m_redoAction;
    UndoManager* m_manager = nullptr;
    ObserverToken m_observer;
};
