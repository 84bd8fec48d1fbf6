/*
 * Collects undo handlers into groups, keeps finished groups as steps on a stack and replays them
 * to build the opposite stack. registerUndo() fills the innermost open group; closeGroup() folds
 * that group into its parent or, at the outermost level, pushes it as one undo step. replay()
 * serves both directions: it pops a step, opens a collecting group, runs the handlers and files
 * what they registered on the other stack. An implicit group is closed by a callback queued on the
 * main loop, unless undo() or redo() closes it sooner.
 */
#include "platform/UndoManager.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"

#include <QDebug>

#include <algorithm>
#include <iterator>

const QString UndoManager::checkpointNotification = QStringLiteral("UndoManagerCheckpoint");
const QString UndoManager::didBeginChangeNotification = QStringLiteral("UndoManagerDidBeginChange");
const QString UndoManager::didOpenUndoGroupNotification = QStringLiteral("UndoManagerDidOpenUndoGroup");
const QString UndoManager::didCloseUndoGroupNotification = QStringLiteral("UndoManagerDidCloseUndoGroup");
const QString UndoManager::willUndoChangeNotification = QStringLiteral("UndoManagerWillUndoChange");
const QString UndoManager::didUndoChangeNotification = QStringLiteral("UndoManagerDidUndoChange");
const QString UndoManager::willRedoChangeNotification = QStringLiteral("UndoManagerWillRedoChange");
const QString UndoManager::didRedoChangeNotification = QStringLiteral("UndoManagerDidRedoChange");
const QString UndoManager::willBeDestroyedNotification = QStringLiteral("UndoManagerWillBeDestroyed");

UndoManager::UndoManager()
    : m_alive(std::make_shared<UndoManager*>(this))
{
}

UndoManager::~UndoManager()
{
    // Runs in the destructor body, while the members still exist, so an observer can still query
    // the manager from its callback.
    post(willBeDestroyedNotification);
}

void UndoManager::registerUndo(const void* target, Handler handler)
{
    // An empty handler is dropped here because replay() calls what it finds without checking.
    if (!handler || m_disableCount > 0)
        return;
    bool stepOfItsOwn = false;
    if (m_state == State::Idle) {
        // Done before a group is opened, so an observer told of the new group already finds
        // canRedo() false.
        m_redoStack.clear();
        if (m_openGroups.empty()) {
            if (m_groupsByEvent) {
                openGroup(true);
                scheduleImplicitClose(m_implicitSerial);
            } else {
                // Without grouping by event, a lone registration gets a group opened and closed
                // around it and becomes a step by itself.
                openGroup(false);
                stepOfItsOwn = true;
            }
        }
    }
    // While undoing or redoing the group collecting the opposite step is always open.
    m_openGroups.back().actions.push_back(Action { target, std::move(handler) });
    // openGroup() resets the flag for a new outermost group, so three registrations in one group
    // announce a single change.
    if (m_state == State::Idle && !m_changeBegun) {
        m_changeBegun = true;
        post(didBeginChangeNotification);
    }
    // closeGroup() posts a checkpoint itself; the other branch has to post its own.
    if (stepOfItsOwn)
        closeGroup();
    else
        post(checkpointNotification);
}

void UndoManager::setActionName(const QString& name)
{
    if (m_disableCount > 0)
        return;
    // The name goes to the outermost group, even from inside a nested one, because that is the
    // group that becomes the step.
    if (!m_openGroups.empty())
        m_openGroups.front().actionName = name;
    else if (!m_undoStack.empty())
        m_undoStack.back().actionName = name;
    else
        return;
    post(checkpointNotification);
}

QString UndoManager::undoActionName() const
{
    // An open group with actions is what undo() would take back next, since it closes that group
    // first. An empty one would push nothing, so the name then comes from the stack.
    if (m_state == State::Idle && openGroupsHaveActions())
        return m_openGroups.front().actionName;
    return m_undoStack.empty() ? QString() : m_undoStack.back().actionName;
}

QString UndoManager::redoActionName() const
{
    return m_redoStack.empty() ? QString() : m_redoStack.back().actionName;
}

QString UndoManager::undoMenuItemTitle() const
{
    return undoMenuTitleForUndoActionName(undoActionName());
}

QString UndoManager::redoMenuItemTitle() const
{
    return redoMenuTitleForUndoActionName(redoActionName());
}

QString UndoManager::undoMenuTitleForUndoActionName(const QString& name)
{
    if (name.isEmpty())
        return localized("Undo", "Undo menu item without an action name");
    return localized("Undo %@", "Undo menu item; %@ is the name of the action", name);
}

QString UndoManager::redoMenuTitleForUndoActionName(const QString& name)
{
    if (name.isEmpty())
        return localized("Redo", "Redo menu item without an action name");
    return localized("Redo %@", "Redo menu item; %@ is the name of the action", name);
}

void UndoManager::beginUndoGrouping()
{
    openGroup(false);
}

void UndoManager::endUndoGrouping()
{
    // The implicit group and the group collecting a redo are not the caller's to close.
    const bool unbalanced
        = m_openGroups.empty() || (m_openGroups.size() == 1 && (m_outermostIsImplicit || m_state != State::Idle));
    // Example: an explicit group inside the implicit one makes the size 2, so the first call
    // closes the explicit group; a second call finds size 1 with an implicit outermost group and
    // is refused.
    if (unbalanced) {
        qWarning() << "UndoManager :: endUndoGrouping without a matching beginUndoGrouping";
        return;
    }
    closeGroup();
}

bool UndoManager::canUndo() const
{
    // During a replay the open group is still collecting the opposite step, so just the finished
    // steps count.
    return !m_undoStack.empty() || (m_state == State::Idle && openGroupsHaveActions());
}

bool UndoManager::canRedo() const
{
    return !m_redoStack.empty();
}

bool UndoManager::undo()
{
    return replay(State::Undoing);
}

bool UndoManager::redo()
{
    return replay(State::Redoing);
}

bool UndoManager::replay(State direction)
{
    const bool undoing = direction == State::Undoing;
    // A handler that calls undo() or redo() ends up here; a nested replay would close the
    // collecting group that the outer one still needs.
    if (m_state != State::Idle) {
        qWarning() << "UndoManager :: undo or redo called from inside an undo or redo";
        return false;
    }
    if (m_openGroups.size() > 1) {
        qWarning() << "UndoManager :: undo or redo with nested undo groups still open";
        return false;
    }
    // Closes the group of the current event, so that undo takes back what was just done.
    if (m_openGroups.size() == 1)
        closeGroup();

    auto& source = undoing ? m_undoStack : m_redoStack;
    // The open group has been closed by now, so a redo that returns false here may still have
    // added an undo step.
    if (source.empty())
        return false;
    // Moved out before any handler runs, so handlers that change the stacks cannot disturb the
    // loop over this step.
    Group step = std::move(source.back());
    source.pop_back();

    post(undoing ? willUndoChangeNotification : willRedoChangeNotification);
    m_state = direction;
    // Pushed directly, not through openGroup(), so no group notification is posted. The copied
    // name lets the opposite step start with the same title.
    m_openGroups.push_back(Group { {}, step.actionName });
    m_outermostIsImplicit = false;

    // Shared by the normal and the throwing path, so that both leave the manager idle with no
    // group open.
    auto finish = [&] {
        // Handlers may have left groups open; everything they registered belongs to this step.
        Group collected = std::move(m_openGroups.front());
        for (auto group = m_openGroups.begin() + 1; group != m_openGroups.end(); ++group)
            std::move(group->actions.begin(), group->actions.end(), std::back_inserter(collected.actions));
        m_openGroups.clear();
        // Set before the closing notification, so observers that ask isUndoing() or canRedo() get
        // the final answer.
        m_state = State::Idle;
        // When no handler registered anything, the opposite stack gets no step.
        if (!collected.actions.empty()) {
            auto& destination = undoing ? m_redoStack : m_undoStack;
            destination.push_back(std::move(collected));
            trim(destination);
        }
        post(undoing ? didUndoChangeNotification : didRedoChangeNotification);
    };
    try {
        // If A was registered before B, B is reversed first. Their counterparts are then
        // registered as B, A, so replaying the opposite step runs A before B, the original order.
        for (auto action = step.actions.rbegin(); action != step.actions.rend(); ++action)
            action->handler();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return true;
}

void UndoManager::disableUndoRegistration()
{
    ++m_disableCount;
}

void UndoManager::enableUndoRegistration()
{
    // A count of -1 would make the next disable bring it to 0, which leaves registration on.
    if (m_disableCount == 0) {
        qWarning() << "UndoManager :: enableUndoRegistration without a matching disableUndoRegistration";
        return;
    }
    --m_disableCount;
}

void UndoManager::removeAllActions()
{
    m_undoStack.clear();
    m_redoStack.clear();
    for (auto& group : m_openGroups)
        group.actions.clear();
    post(checkpointNotification);
}

void UndoManager::removeAllActionsWithTarget(const void* target)
{
    auto strip = [target](Group& group) {
        std::erase_if(group.actions, [target](const Action& action) { return action.target == target; });
        return group.actions.empty();
    };
    std::erase_if(m_undoStack, strip);
    std::erase_if(m_redoStack, strip);
    // The result is ignored here: an emptied open group stays, so that begin and end calls still
    // pair up.
    for (auto& group : m_openGroups)
        strip(group);
    post(checkpointNotification);
}

void UndoManager::setLevelsOfUndo(int levels)
{
    // A negative number becomes 0, which trim() takes as no limit.
    m_levelsOfUndo = std::max(0, levels);
    trim(m_undoStack);
    trim(m_redoStack);
    post(checkpointNotification);
}

void UndoManager::openGroup(bool implicit)
{
    m_openGroups.emplace_back();
    if (m_openGroups.size() == 1) {
        m_outermostIsImplicit = implicit;
        m_changeBegun = false;
        // Suppose undo() closes implicit group 7 early and a new edit opens group 8: the close
        // still queued for 7 no longer matches and leaves 8 alone.
        if (implicit)
            ++m_implicitSerial;
    }
    post(didOpenUndoGroupNotification);
}

void UndoManager::closeGroup()
{
    // Popped first, so that back() below means the parent. Just the actions move up; a nested
    // group's name is dropped with it.
    Group group = std::move(m_openGroups.back());
    m_openGroups.pop_back();
    if (!m_openGroups.empty()) {
        auto& parent = m_openGroups.back().actions;
        std::move(group.actions.begin(), group.actions.end(), std::back_inserter(parent));
    } else {
        m_outermostIsImplicit = false;
        if (!group.actions.empty()) {
            m_undoStack.push_back(std::move(group));
            trim(m_undoStack);
        }
    }
    // Posted once the stacks are settled, so an observer sees the finished step.
    post(didCloseUndoGroupNotification);
    post(checkpointNotification);
}

void UndoManager::scheduleImplicitClose(std::uint64_t serial)
{
    // The callback may run after the manager is gone. The weak pointer then fails to lock and
    // nothing is touched.
    runOnMain([alive = std::weak_ptr<UndoManager*>(m_alive), serial] {
        if (auto self = alive.lock())
            (*self)->closeImplicitGroup(serial);
    });
}

void UndoManager::closeImplicitGroup(std::uint64_t serial)
{
    if (serial != m_implicitSerial || m_openGroups.empty() || !m_outermostIsImplicit)
        return; // closed already, by undo() or by a later group
    // An explicit group inside it is still open (a nested event loop, say): try again next turn.
    if (m_openGroups.size() > 1 || m_state != State::Idle) {
        scheduleImplicitClose(serial);
        return;
    }
    closeGroup();
}

bool UndoManager::openGroupsHaveActions() const
{
    // Looks at each level, because a nested group's actions reach the outermost one when the
    // nested group closes.
    return std::any_of(
        m_openGroups.begin(), m_openGroups.end(), [](const Group& group) { return !group.actions.empty(); });
}

void UndoManager::trim(std::deque<Group>& stack) const
{
    if (m_levelsOfUndo <= 0)
        return;
    // With a limit of 3 and 5 steps, the two at the front go.
    while (stack.size() > static_cast<std::size_t>(m_levelsOfUndo))
        stack.pop_front();
}

void UndoManager::post(const QString& name) const
{
    // The manager is passed as the object, which lets UndoActionBinding observe a single manager.
    NotificationCenter::defaultCenter().post(name, this);
}
