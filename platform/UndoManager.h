#pragma once

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Records the reverse of model edits and plays it back, grouped into user-level steps.
//
// Contract (main thread only):
// - A handler registered while undoing becomes part of the redo step, one registered while
//   redoing part of the next undo step; so an edit whose undo handler calls the same edit with
//   the old values serves as its own redo.
// - A registration outside undo and redo clears the redo stack.
// - With `groupsByEvent` on (the default), registrations outside an explicit group join one
//   implicit group that closes on the next turn of the main event loop (or when undo() is
//   called). Explicit groups nest; only the outermost one becomes an undo step.
// - Undoing a step runs its handlers in reverse order of registration. Empty groups are dropped.
// - An exception thrown by a handler ends the undo or redo (the step's remaining handlers are
//   dropped, what was registered so far is kept) and is rethrown to the caller of undo()/redo().
//
// Every change is announced through NotificationCenter::defaultCenter() with the manager as
// object; the names are the static members below.
class UndoManager {
public:
    using Handler = std::function<void()>;

    // What canUndo/canRedo or the action names answer may have changed: a registration, a group
    // opened or closed, an action name set, actions removed.
    static const QString checkpointNotification; // "UndoManagerCheckpoint"
    // The first handler of a new undo step was registered outside undo and redo: a change was done.
    static const QString didBeginChangeNotification; // "UndoManagerDidBeginChange"
    static const QString didOpenUndoGroupNotification; // "UndoManagerDidOpenUndoGroup"
    static const QString didCloseUndoGroupNotification; // "UndoManagerDidCloseUndoGroup"
    static const QString willUndoChangeNotification; // "UndoManagerWillUndoChange"
    static const QString didUndoChangeNotification; // "UndoManagerDidUndoChange"
    static const QString willRedoChangeNotification; // "UndoManagerWillRedoChange"
    static const QString didRedoChangeNotification; // "UndoManagerDidRedoChange"
    // Posted from the destructor; observers drop their pointer to the manager.
    static const QString willBeDestroyedNotification; // "UndoManagerWillBeDestroyed"

    UndoManager();
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // `target` only identifies the handler for removeAllActionsWithTarget(); it is never used.
    void registerUndo(const void* target, Handler handler);

    // Names the step being built (or, with no group open, the last step on the undo stack).
    // While undoing it names the redo step; an undone step's name carries over to its redo.
    // Ignored while registration is disabled, so that it never renames an older step.
    void setActionName(const QString& name);
    QString undoActionName() const;
    QString redoActionName() const;
    // "Undo X" / "Redo X", or plain "Undo" / "Redo" without a name.
    QString undoMenuItemTitle() const;
    QString redoMenuItemTitle() const;
    static QString undoMenuTitleForUndoActionName(const QString& name);
    static QString redoMenuTitleForUndoActionName(const QString& name);

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return static_cast<int>(m_openGroups.size()); }
    bool groupsByEvent() const { return m_groupsByEvent; }
    void setGroupsByEvent(bool groupsByEvent) { m_groupsByEvent = groupsByEvent; }

    bool canUndo() const;
    bool canRedo() const;
    // Return false when there was nothing to undo or redo, or when explicit groups are still open.
    bool undo();
    bool redo();
    bool isUndoing() const { return m_state == State::Undoing; }
    bool isRedoing() const { return m_state == State::Redoing; }

    // Nest: registration is back on after as many enables as disables.
    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disableCount == 0; }

    // Empties both stacks and the open groups (which stay open, so callers' begin/end stay
    // balanced). Leaves a disabled registration disabled.
    void removeAllActions();
    // Removes the handlers registered with `target` everywhere; steps left empty disappear.
    void removeAllActionsWithTarget(const void* target);

    // Number of undo steps kept, 0 for no limit; the oldest steps go first.
    int levelsOfUndo() const { return m_levelsOfUndo; }
    void setLevelsOfUndo(int levels);

private:
    struct Action {
        const void* target;
        Handler handler;
    };
    struct Group {
        std::vector<Action> actions;
        QString actionName;
    };
    enum class State { Idle, Undoing, Redoing };

    bool replay(State direction);
    void openGroup(bool implicit);
    void closeGroup();
    void scheduleImplicitClose(std::uint64_t serial);
    void closeImplicitGroup(std::uint64_t serial);
    bool openGroupsHaveActions() const;
    void trim(std::deque<Group>& stack) const;
    void post(const QString& name) const;

    std::deque<Group> m_undoStack; // back is the newest step
    std::deque<Group> m_redoStack;
    std::vector<Group> m_openGroups; // front is the outermost
    bool m_outermostIsImplicit = false;
    bool m_changeBegun = false; // the outermost open group has announced its change
    std::uint64_t m_implicitSerial = 0; // tells a stale queued close from the current one
    State m_state = State::Idle;
    bool m_groupsByEvent = true;
    int m_disableCount = 0;
    int m_levelsOfUndo = 0;
    std::shared_ptr<UndoManager*> m_alive; // queued closes hold it weakly
};
