/*
 * Keeps the state of one button on a board: kind, name, look, geometry, hot key, links to other
 * buttons and the progress of a press. Setters store the value, drop the caches built from it and,
 * where the edit matters to the board, raise the scheme's change counter or register undo. A
 * change of kind also removes the triggers, hot key and links that the new kind cannot have.
 * Alternate states may rename or recolour a button, so reading the name or the effective colour
 * settles them first. Undo steps and delayed work hold buttons weakly, which requires a button to
 * live in a shared pointer.
 */
#include "scheme/HighlightButton.h"

#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/MainThreadTimer.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightschemeHost.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "services/Functions.h"
#include "services/ImageExtensions.h"
#include "services/RectExtensions.h"
#include "services/StringExtensions.h"
#include "timeline/Highlight.h"
#include "timeline/Timeline.h"

#include <QPainterPath>
#include <QTransform>

#include <algorithm>

namespace {

void postUpdateInspectors(const Highlightscheme* scheme)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::updateInspectors), scheme);
}

// typeChanged treats these two kinds as having no deactivation, and canChangeState lets them
// change whatever their setting says.
bool isEventKind(HighlightButtonType type)
{
    return type == HighlightButtonType::Event || type == HighlightButtonType::TimedEvent;
}

// The operations apply to the point in reverse order: shift the centre to the origin, turn, shift
// back. A quarter turn about (0, 0) takes (10, 0) to (0, 10), which is clockwise on a canvas whose
// y axis points down.
QPointF rotated(const QPointF& point, const QPointF& about, double radians)
{
    QTransform transform;
    transform.translate(about.x(), about.y());
    transform.rotateRadians(radians);
    transform.translate(-about.x(), -about.y());
    return transform.map(point);
}

// The point of the rectangle that a resize handle keeps in place.
QPointF fixedPoint(int handle, const QRectF& rect)
{
    // Handles 0 to 3 sit on the top, bottom, right and left sides, and 4 to 7 at the top right,
    // top left, bottom left and bottom right corners. The point kept is the middle of the opposite
    // side or the opposite corner. resize() relies on the same numbering.
    switch (handle) {
    case 0:
        return { rect.center().x(), rect.bottom() };
    case 1:
        return { rect.center().x(), rect.top() };
    case 2:
        return { rect.left(), rect.center().y() };
    case 3:
        return { rect.right(), rect.center().y() };
    case 4:
        return rect.bottomLeft();
    case 5:
        return rect.bottomRight();
    case 6:
        return rect.topRight();
    default:
        return rect.topLeft();
    }
}

} // namespace

HighlightButton::HighlightButton()
    : m_uuid(QUuid::createUuid())
    , m_currentUUID(QUuid::createUuid())
{
}

// The finish timer is cancelled so that its work does not outlast the button it was started for.
HighlightButton::~HighlightButton()
{
    clearFinishTimer();
    removeObservers();
}

// The copy has identifiers of its own, and neither the hot key nor the press state is taken over,
// so it cannot compete with the source for a key. Links and push states go on pointing at the same
// buttons as in the source.
std::shared_ptr<HighlightButton> HighlightButton::copying(const HighlightButton& source)
{
    auto copy = std::make_shared<HighlightButton>();
    copy->setName(source.name());
    copy->m_type = source.m_type;
    copy->m_backgroundColor = source.m_backgroundColor;
    copy->m_backgroundColorVariable = source.m_backgroundColorVariable;
    copy->m_strokeColor = source.m_strokeColor;
    copy->m_nameColor = source.m_nameColor;
    copy->m_alignment = source.m_alignment;
    copy->m_rotation = source.m_rotation;
    copy->m_beforeClickTime = source.m_beforeClickTime;
    copy->m_afterClickTime = source.m_afterClickTime;
    copy->m_restartAfterTime = source.m_restartAfterTime;
    copy->m_liveComment = source.m_liveComment;
    copy->m_enableAfterClickTime = source.m_enableAfterClickTime;
    copy->m_overlapHighlight = source.m_overlapHighlight;
    copy->m_displayName = source.m_displayName;
    copy->m_displayHotkey = source.m_displayHotkey;
    copy->m_displayStroke = source.m_displayStroke;
    copy->setBackgroundImage(source.m_image);
    copy->m_lockPosition = source.m_lockPosition;
    copy->setPosition(source.position());
    copy->m_size = source.m_size;
    copy->setRect(source.rect());
    copy->m_triggerEvent = source.m_triggerEvent;
    copy->m_triggerEventOrder = source.m_triggerEventOrder;
    copy->m_eventLinkBehaviour = source.m_eventLinkBehaviour;
    copy->m_allowChangeState = source.m_allowChangeState;
    copy->m_nameSize = source.m_nameSize;
    copy->m_bold = source.m_bold;
    copy->m_italic = source.m_italic;
    copy->m_underline = source.m_underline;
    copy->m_strikethrough = source.m_strikethrough;
    copy->setHighlightLinks(source.highlightLinks());
    copy->m_onlyAcceptLinkedEvents = source.m_onlyAcceptLinkedEvents;
    copy->m_sendNotification = source.m_sendNotification;
    copy->m_notificationCustomText = source.m_notificationCustomText;

    // The list is built anew, because each state refers back to the list it belongs to and the
    // list to its button. States whose target button no longer exists are left out.
    if (source.m_pushStates) {
        auto states = std::make_shared<HighlightButtonPushStates>(copy);
        for (const auto& state : source.m_pushStates->elements()) {
            if (!state || !state->pushedButton())
                continue;
            states->elements().push_back(std::make_shared<HighlightButtonPushState>(
                state->name(), state->color(), state->colorVariable(), state->pushedButton(), state->action(), states));
        }
        copy->m_pushStates = states;
    }
    // As with the push states, the new list belongs to the copy, while the conditions still name
    // the source's conditional buttons.
    if (source.m_alternateStates) {
        auto states = std::make_shared<HighlightButtonAlternateStates>(copy);
        for (const auto& state : source.m_alternateStates->elements()) {
            if (!state)
                continue;
            states->elements().push_back(HighlightButtonAlternateState::create(
                state->name(), state->color(), state->colorVariable(), state->conditionalButtons(), states));
        }
        copy->m_alternateStates = states;
    }
    return copy;
}

bool HighlightButton::isInEditor() const
{
    auto scheme = highlightscheme();
    return scheme && scheme->schemeDocument();
}

// --- kind

void HighlightButton::setType(HighlightButtonType type)
{
    if (type == m_type)
        return;
    // Alternate states still outstanding are settled while the button has its old kind.
    settleAlternateStates();
    const HighlightButtonType oldType = m_type;
    m_type = type;
    typeChanged(type, oldType);
}

void HighlightButton::typeChanged(HighlightButtonType newType, HighlightButtonType oldType)
{
    auto scheme = highlightscheme();
    // Without a scheme there are no triggers, links or history to adjust, so just the kind itself
    // changes.
    if (newType == oldType || !scheme)
        return;
    // Only the editor's boards keep undo; a tagging board's kind changes are not the project's history.
    UndoManager* undoManager = scheme->undoManager();
    if (undoManager)
        undoManager->beginUndoGrouping();

    auto oldPushStates = m_pushStates;
    auto oldAlternateStates = m_alternateStates;
    if (newType == HighlightButtonType::Visual)
        m_pushStates.reset();
    if (undoManager) {
        // The step holds the old lists itself, so the push states outlive the reset above. The
        // button is held weakly: if it is gone by then, the step does nothing.
        undoManager->registerUndo(this, [weak = weak_from_this(), oldPushStates, oldAlternateStates] {
            if (auto button = weak.lock()) {
                button->m_pushStates = oldPushStates;
                button->m_alternateStates = oldAlternateStates;
            }
        });
    }

    // Triggers are gathered first and removed in one call, so the scheme's list does not change
    // while it is being walked. The search keeps out duplicates: a trigger by which this button
    // toggles itself on deactivation matches two of the conditions below.
    Highlightscheme::TriggerList doomed;
    const auto collect = [&](auto&& matches) {
        for (const auto& trigger : scheme->triggers()) {
            if (trigger && matches(*trigger) && std::find(doomed.begin(), doomed.end(), trigger) == doomed.end())
                doomed.push_back(trigger);
        }
    };
    // An event kind loses what concerns deactivation, a Visual button what concerns activation as
    // well. A change to another kind removes no triggers.
    const bool becomesVisual = newType == HighlightButtonType::Visual;
    const bool losesDeactivation = isEventKind(newType) || becomesVisual;
    if (becomesVisual) {
        collect([this](const HighlightTrigger& trigger) {
            return trigger.triggerButton().get() == this && trigger.type() == HighlightTriggerType::onActivate;
        });
    }
    if (losesDeactivation) {
        collect([this](const HighlightTrigger& trigger) {
            return trigger.triggerButton().get() == this && trigger.type() == HighlightTriggerType::onDeactivate;
        });
    }
    if (becomesVisual) {
        collect([this](const HighlightTrigger& trigger) {
            return trigger.triggeredButton().get() == this && trigger.action() == HighlightTriggerActionType::activate;
        });
        // storeHotKey registers its own undo, which falls into the group opened above, so the key
        // returns together with the rest.
        if (m_hotKey)
            storeHotKey(std::nullopt);
    }
    if (losesDeactivation) {
        for (HighlightTriggerActionType action :
            { HighlightTriggerActionType::deactivate, HighlightTriggerActionType::toggle }) {
            collect([this, action](const HighlightTrigger& trigger) {
                return trigger.triggeredButton().get() == this && trigger.action() == action;
            });
        }
    }
    if (!doomed.empty())
        scheme->removeTriggers(doomed);

    // A button that stops being an event kind is taken out of the links of the scheme's buttons. A
    // change between the two event kinds keeps them.
    if (isEventKind(oldType) && !isEventKind(newType)) {
        const ButtonList buttons = scheme->highlightButtons();
        for (const auto& button : buttons) {
            ButtonList links = button->highlightLinks();
            auto found
                = std::find_if(links.begin(), links.end(), [this](const auto& link) { return link.get() == this; });
            if (found == links.end())
                continue;
            links.erase(found);
            button->setHighlightLinks(links);
        }
    }

    // The group opened at the top has to be closed on each path, so no return may be added in
    // between.
    if (undoManager) {
        undoManager->setActionName(localized("change type", "Change type of button"));
        undoManager->endUndoGrouping();
    }
}

// --- name

QString HighlightButton::name() const
{
    settleAlternateStates();
    auto scheme = highlightscheme();
    // The editor shows the name as typed, with its variables unevaluated. Elsewhere the evaluated
    // name is cached until setName or clearCaptionCaches drops it.
    if (!scheme || scheme->schemeDocument())
        return m_name;
    if (storedNameWithVariables)
        return *storedNameWithVariables;
    // The plain name is not cached here, so variables added later are picked up at the next call.
    if (scheme->variables().empty() && scheme->variablesCalculation().empty())
        return m_name;
    storedNameWithVariables = scheme->evaluateVariables(m_name);
    return *storedNameWithVariables;
}

void HighlightButton::setName(const QString& name)
{
    // Settled first, so that an outstanding alternate state is applied before the new name and not
    // over it.
    settleAlternateStates();
    const bool clean = !name.contains(u'\n') && !name.contains(u'\r') && !name.contains(u'\t');
    // A clean name is shared rather than copied: alternate states rename buttons at every press.
    m_name = clean ? name : removingLineBreaksAndTabs(name);
    // Otherwise name() would go on returning the text evaluated from the previous name.
    storedNameWithVariables.reset();
    observedPropertyChanged();
}

// --- hot key

void HighlightButton::setHotKey(std::optional<HotKey> hotKey)
{
    // Clearing the key, or taking one that is free or already this button's, is stored at once. A
    // key held by another button is stored only after the user agrees, so it may still be
    // unchanged when this returns.
    auto scheme = highlightscheme();
    if (!hotKey || !scheme) {
        storeHotKey(std::move(hotKey));
        return;
    }
    auto holder = scheme->buttonWithHotKey(*hotKey);
    if (!holder || holder.get() == this) {
        storeHotKey(std::move(hotKey));
        return;
    }
    // Without a document the question is not put, and both buttons keep the keys they have.
    if (!scheme->document())
        return;

    const QString holderName = holder->name();
    const QString message = localized("This hotkey is already in use by another button. Do you want to use it on "
                                      "this button or leave it on the current button %@?",
        "hotkey already in use on highlightscheme message. arg = button name that has it in use.", holderName);
    const QStringList buttons {
        localized("Use on this button", "change the hotkey to the current button, button."),
        localized("Leave on button %@",
            "leave the hotkey on the button it is on now, arg = button name that has the hotkey now", holderName),
    };
    // The answer comes later, when the buttons or the board may be gone. All are therefore held
    // weakly and the key is captured by value.
    Functions::showAlertAsync(message, buttons, AlertStyle::warning, nullptr,
        [weakSelf = weak_from_this(), weakHolder = std::weak_ptr<HighlightButton>(holder),
            weakScheme = std::weak_ptr<Highlightscheme>(scheme), hotKey](bool useOnThisButton) {
            if (useOnThisButton) {
                // Two undo steps: the key leaves the other button, then comes to this one.
                auto board = weakScheme.lock();
                UndoManager* undoManager = board ? board->undoManager() : nullptr;
                const auto step = [undoManager](const std::weak_ptr<HighlightButton>& weak, std::optional<HotKey> key) {
                    auto button = weak.lock();
                    if (!button)
                        return;
                    if (undoManager)
                        undoManager->beginUndoGrouping();
                    button->storeHotKey(std::move(key));
                    if (undoManager)
                        undoManager->endUndoGrouping();
                };
                // The order matters for undo, which runs the latest step first. This button gives
                // the key up, and then the other takes it back through setHotKey, which finds it
                // free and asks nothing.
                step(weakHolder, std::nullopt);
                step(weakSelf, hotKey);
                return;
            }
            // The key stays where it was; inspectors are told to update so that they can show the
            // stored key again.
            if (auto board = weakScheme.lock(); board && !board->isImporting())
                postUpdateInspectors(board.get());
        });
}

// Stores the key without looking for another holder, which is up to the caller. Undo goes through
// setHotKey instead, because another button may have taken the old key in the meantime.
void HighlightButton::storeHotKey(std::optional<HotKey> hotKey)
{
    auto scheme = highlightscheme();
    UndoManager* undoManager = scheme ? scheme->undoManager() : nullptr;
    if (undoManager) {
        undoManager->registerUndo(this, [weak = weak_from_this(), old = m_hotKey] {
            if (auto button = weak.lock())
                button->setHotKey(old);
        });
    }
    m_hotKey = std::move(hotKey);
    if (undoManager) {
        undoManager->setActionName(localized("change hotkey", "Change button hotkey"));
        // An undo manager implies a scheme here. An ordinary edit posts nothing; undo and redo
        // change the key behind an open inspector, which has to be told.
        if ((undoManager->isUndoing() || undoManager->isRedoing()) && !scheme->isImporting())
            postUpdateInspectors(scheme.get());
    }
    if (scheme)
        scheme->incrementChangeCounter();
}

// --- linked buttons

HighlightButton::ButtonList HighlightButton::highlightLinks() const
{
    // Links are weak, so buttons that no longer exist drop out and the result can be shorter than
    // the stored list.
    ButtonList links;
    links.reserve(m_highlightLinks.size());
    for (const auto& weak : m_highlightLinks) {
        if (auto button = weak.lock())
            links.push_back(std::move(button));
    }
    return links;
}

void HighlightButton::setHighlightLinks(const ButtonList& links)
{
    auto scheme = highlightscheme();
    UndoManager* undoManager = scheme ? scheme->undoManager() : nullptr;
    if (undoManager) {
        // The step remembers identifiers rather than buttons, collected before the list is
        // replaced below. They are looked up among the scheme's buttons when the step is undone.
        std::vector<QUuid> uuids;
        for (const auto& button : highlightLinks())
            uuids.push_back(button->uuid());
        undoManager->registerUndo(this, [weak = weak_from_this(), uuids] {
            if (auto button = weak.lock())
                button->setHighlightLinks(button->buttonsForUUIDs(uuids));
        });
        undoManager->setActionName(localized("change linked events", "Change linked events"));
    }
    m_highlightLinks.assign(links.begin(), links.end());
    if (scheme)
        scheme->incrementChangeCounter();
    // An import sets many links and posts no update for them; a button without a scheme still
    // posts.
    if (!scheme || !scheme->isImporting())
        postUpdateInspectors(scheme.get());
}

// Adds the link if it is missing and removes it if present. A button is never linked to itself
// here, and undo comes from setHighlightLinks.
void HighlightButton::toggleLink(const std::shared_ptr<HighlightButton>& button)
{
    if (!button || button.get() == this)
        return;
    ButtonList links = highlightLinks();
    auto found = std::find(links.begin(), links.end(), button);
    if (found != links.end())
        links.erase(found);
    else
        links.push_back(button);
    setHighlightLinks(links);
    if (auto scheme = highlightscheme())
        scheme->incrementChangeCounter();
}

// The result follows the order of the identifiers and leaves out those the scheme no longer has:
// for A, B and C with B removed it is A and C. Without a scheme it is empty.
HighlightButton::ButtonList HighlightButton::buttonsForUUIDs(const std::vector<QUuid>& uuids) const
{
    ButtonList result;
    auto scheme = highlightscheme();
    if (!scheme)
        return result;
    const ButtonList& buttons = scheme->highlightButtons();
    for (const QUuid& uuid : uuids) {
        auto found = std::find_if(
            buttons.begin(), buttons.end(), [&uuid](const auto& button) { return button->uuid() == uuid; });
        if (found != buttons.end())
            result.push_back(*found);
    }
    return result;
}

// --- state

bool HighlightButton::canChangeState() const
{
    if (isEventKind(m_type))
        return true;
    // A button counts as busy while its after-click time is still running, even if it is no longer
    // active.
    const bool busy = m_animationTimerStart.has_value() || m_active;
    switch (m_allowChangeState) {
    case HighlightButtonAllowChangeStateType::always:
        return true;
    case HighlightButtonAllowChangeStateType::ifActive:
        return busy;
    case HighlightButtonAllowChangeStateType::ifInactive:
        return !busy;
    }
    // Reached for a stored value outside the three enumerators, which then does not block the
    // button.
    return true;
}

// The caller must have made sure that there are alternate states, as the list is used directly.
void HighlightButton::settleAlternateStatesNow() const
{
    // The previous mark is read before the button is marked as settled, because the evaluation
    // needs it. Marking comes before the evaluation, since setters such as setName settle first
    // themselves and would otherwise come back here.
    const std::uint64_t since = m_alternateStatesSettled;
    alternateStatesSettled();
    // Held: the evaluation may replace the list. Buttons are made shared and never const.
    const std::shared_ptr<HighlightButtonAlternateStates> states = m_alternateStates;
    states->settle(const_cast<HighlightButton&>(*this), since);
}

// --- appearance

void HighlightButton::setBackgroundColor(const QColor& color)
{
    settleAlternateStates();
    m_backgroundColor = color;
    observedPropertyChanged();
}

QColor HighlightButton::effectiveColor() const
{
    settleAlternateStates();
    // A colour variable takes precedence, so setBackgroundColor has no visible effect while one is
    // set.
    return m_backgroundColorVariable ? m_backgroundColorVariable->effectiveColor() : m_backgroundColor;
}

// This and the setters down to strikethrough store the value and report it through
// observedPropertyChanged. They register no undo and do not settle alternate states.
void HighlightButton::setStrokeColor(const QColor& color)
{
    m_strokeColor = color;
    observedPropertyChanged();
}

void HighlightButton::setNameColor(const QColor& color)
{
    m_nameColor = color;
    observedPropertyChanged();
}

void HighlightButton::setNameSize(std::int32_t points)
{
    m_nameSize = points;
    observedPropertyChanged();
}

void HighlightButton::setAlignment(TextContextAlignment alignment)
{
    m_alignment = alignment;
    observedPropertyChanged();
}

void HighlightButton::setBold(bool on)
{
    m_bold = on;
    observedPropertyChanged();
}

void HighlightButton::setItalic(bool on)
{
    m_italic = on;
    observedPropertyChanged();
}

void HighlightButton::setUnderline(bool on)
{
    m_underline = on;
    observedPropertyChanged();
}

void HighlightButton::setStrikethrough(bool on)
{
    m_strikethrough = on;
    observedPropertyChanged();
}

// The image and its encoded text are replaced together, so they always describe the same picture.
// The encoding is done once here, and without an image there is no text.
void HighlightButton::setBackgroundImage(std::optional<QImage> image)
{
    m_image = std::move(image);
    m_imageBase64 = m_image ? base64PNG(*m_image) : std::nullopt;
}

// --- geometry

void HighlightButton::setPosition(const QPointF& position)
{
    // Negative coordinates are raised to zero, so (-5, 12) becomes (0, 12).
    m_position = QPointF(std::max(0.0, position.x()), std::max(0.0, position.y()));
    clearRectCache();
}

void HighlightButton::setSize(const QSizeF& size)
{
    m_size = size;
    clearRectCache();
}

// A rectangle reaching past the left or top edge is moved inward and not cut: one of 50 by 20 at
// (-10, 0) ends up at (0, 0) with its full size.
void HighlightButton::setRect(const QRectF& rect)
{
    setPosition(rect.topLeft());
    m_size = rect.size();
    clearRectCache();
}

void HighlightButton::commitRect(const QRectF& rect)
{
    setRect(rect);
    // Read back rather than copied from the argument, because setRect may have moved the
    // rectangle.
    m_oldRect = this->rect();
}

void HighlightButton::clearRectCache()
{
    m_storedRectWithInset.reset();
    m_storedRotation.reset();
}

QRectF HighlightButton::rectWithInset()
{
    // The rotation is stored with the cached area and compared, so a new angle is noticed even if
    // nobody cleared the cache.
    if (m_storedRectWithInset && m_storedRotation && *m_storedRotation == m_rotation)
        return *m_storedRectWithInset;
    QRectF area = rect();
    if (m_rotation != 0)
        area = boundingBoxRotated(area, m_rotation);
    // Ten units are added on each side after the turn: an unrotated button of 100 by 40 at (20,
    // 30) gives 120 by 60 at (10, 20).
    area.adjust(-10, -10, 10, 10);
    m_storedRectWithInset = area;
    m_storedRotation = m_rotation;
    return area;
}

// Tests the turned shape itself and not its bounding box. A button of 100 by 20 at (0, 0) after a
// quarter turn covers x from 40 to 60, so (10, 10) no longer hits it.
bool HighlightButton::outlineContains(const QPointF& point) const
{
    QPainterPath path;
    path.addRect(rect());
    path.setFillRule(Qt::WindingFill);
    if (m_rotation != 0) {
        const QPointF center = rect().center();
        QTransform transform;
        transform.translate(center.x(), center.y());
        transform.rotateRadians(m_rotation);
        transform.translate(-center.x(), -center.y());
        path = transform.map(path);
    }
    return path.contains(point);
}

// Computes the new rectangle as if the button were not turned, enforces the minimum size and then
// corrects the position for the rotation. The movement must already be in the button's own axes,
// since it is applied directly to width and height. A number outside 0 to 7 moves nothing and just
// applies the minimum size.
void HighlightButton::resize(int handle, bool keepAspect, const QPointF& from, const QPointF& to)
{
    const QRectF before = rect();
    const QPointF center0 = before.center();
    const double w0 = before.width();
    const double h0 = before.height();
    // Start minus end: positive values mean that the pointer went left or up.
    const double dx = from.x() - to.x();
    const double dy = from.y() - to.y();
    // Proportions of a side of length 0 are unknown: such a button resizes freely.
    keepAspect = keepAspect && w0 != 0 && h0 != 0;

    if (handle >= 0 && handle <= 7) {
        const QPointF fixed0 = fixedPoint(handle, before);
        double x = m_position.x();
        double y = m_position.y();
        double w = w0;
        double h = h0;
        switch (handle) {
        case 0:
            // The top side moves and the bottom stays. Dragging up by 10 with a size of 100 by 40
            // gives height 50; with the aspect kept the width becomes 100 * 50 / 40 = 125 and
            // grows to the right, as x does not change.
            h += dy;
            y -= dy;
            if (keepAspect)
                w = w0 * h / h0;
            break;
        case 1:
            h -= dy;
            if (keepAspect)
                w = w0 * h / h0;
            break;
        case 2:
            w -= dx;
            if (keepAspect)
                h = h0 * w / w0;
            break;
        case 3:
            w += dx;
            x -= dx;
            if (keepAspect)
                h = h0 * w / w0;
            break;
        case 4:
            if (keepAspect) {
                const double r = (w0 - dx) / w0;
                h = h0 * r;
                w = w0 - dx * r;
                y -= h0 * r - h0;
            } else {
                w -= dx;
                h += dy;
                y -= dy;
            }
            break;
        case 5:
            if (keepAspect) {
                // Height leads and the horizontal movement is ignored. From 100 by 40 and 10
                // upward the size is 125 by 50, and moving x by 25 and y by 10 keeps the bottom
                // right corner in place.
                h += dy;
                w = w0 * h / h0;
                y -= h - h0;
                x -= w - w0;
            } else {
                h += dy;
                y -= dy;
                w += dx;
                x -= dx;
            }
            break;
        case 6:
            if (keepAspect) {
                const double r = (w0 + dx) / w0;
                h = h0 * r;
                w = w0 + dx * r;
                x -= dx * r;
            } else {
                w += dx;
                x -= dx;
                h -= dy;
            }
            break;
        case 7:
            w -= dx;
            h -= dy;
            // Here too the width follows the height, and the horizontal movement has no effect
            // when the aspect is kept.
            if (keepAspect)
                w = w0 * h / h0;
            break;
        }
        m_size = QSizeF(w, h);
        setPosition(QPointF(x, y));

        // A side under 5 is set to 20 and not to 5, so the button stays large enough to grab. This
        // also catches negative sides from dragging past the opposite one.
        if (m_size.height() < 5)
            m_size.setHeight(20);
        if (m_size.width() < 5)
            m_size.setWidth(20);
        clearRectCache();

        // A button turns about its centre, and resizing moves the centre, so the kept point would
        // drift. Widening 100 by 20 at (100, 100) by 20 on the right after a quarter turn takes it
        // from (150, 60) to (160, 50); the shift of (-10, 10) brings it back. This needs the final
        // size, hence its place after the minimum.
        if (m_rotation != 0) {
            const QRectF after = rect();
            const QPointF shift
                = rotated(fixed0, center0, m_rotation) - rotated(fixedPoint(handle, after), after.center(), m_rotation);
            setPosition(m_position + shift);
        }
    } else {
        if (m_size.height() < 5)
            m_size.setHeight(20);
        if (m_size.width() < 5)
            m_size.setWidth(20);
        clearRectCache();
    }
    countChange();
}

// --- press state

HighlightschemeHost* HighlightButton::document() const
{
    // The host is stored as its object, so the cast goes across to the interface and gives null
    // when no document is set.
    return dynamic_cast<HighlightschemeHost*>(m_document.data());
}

void HighlightButton::setDocument(HighlightschemeHost* document)
{
    m_document = document ? document->hostObject() : nullptr;
}

void HighlightButton::setSubVideoAnimationTimer(std::unique_ptr<MainThreadTimer> timer)
{
    m_subVideoAnimationTimer = std::move(timer);
}

void HighlightButton::startFinishTimer(std::function<void()> work, double delaySeconds)
{
    // A timer still running is cancelled before it is replaced, so an earlier press cannot finish
    // the later one.
    if (m_finishTimer && m_finishTimer->started())
        m_finishTimer->cancel();
    m_finishTimer = std::make_unique<HighlightButtonTimer>(delaySeconds, std::move(work));
}

// May be called at any time, with or without a timer.
void HighlightButton::clearFinishTimer()
{
    if (m_finishTimer)
        m_finishTimer->cancel();
    m_finishTimer.reset();
}

// Gives the percentage of the after-click time that has passed, or nothing if none is running; a
// sub-video timer has priority. Started at 20 with an after-click time of 8, a video time of 22
// gives 25. The call also ends the run once the time is exceeded, so it is more than a getter.
std::optional<double> HighlightButton::afterClickProgress(std::optional<double> mainVideoTime)
{
    if (m_subVideoAnimationTimer)
        return m_subVideoPercentage;
    if (!m_animationTimerStart || !m_document || !mainVideoTime)
        return std::nullopt;
    const double elapsed = *mainVideoTime - *m_animationTimerStart;
    double percent;
    // A length of zero counts as complete from the click on, which avoids dividing by zero.
    if (m_afterClickTime > 0)
        percent = elapsed / m_afterClickTime * 100;
    else
        percent = elapsed < 0 ? 0 : 100;
    // The video can be moved back to before the click; progress then stays at 0 and the run goes
    // on.
    if (percent < 0)
        return 0.0;
    if (percent <= 100)
        return percent;
    // Alternate states are settled while the start mark still stands, because clearing it changes
    // whether the button counts as busy.
    settleAlternateStates();
    m_animationTimerStart.reset();
    return std::nullopt;
}

// --- observation

void HighlightButton::addObservers()
{
    // Nothing is subscribed to: the flag alone decides whether property setters count as changes.
    // Outside the editor it stays off, so renaming or recolouring on a tagging board does not mark
    // the scheme as changed.
    if (m_hasObservers || !isInEditor())
        return;
    m_hasObservers = true;
}

void HighlightButton::removeObservers()
{
    m_hasObservers = false;
}

void HighlightButton::observedPropertyChanged()
{
    if (m_hasObservers)
        countChange();
}

// Counts whether or not observers are on, which is why resize calls it directly. Without a scheme
// there is nothing to count.
void HighlightButton::countChange() const
{
    if (auto scheme = highlightscheme())
        scheme->incrementChangeCounter();
}

// --- captions

void HighlightButton::clearCaptionCaches()
{
    // The evaluated name goes along with the laid-out texts, so that name() evaluates the
    // variables again after one of them has changed.
    storedNameWithVariables.reset();
    cacheText.reset();
    cacheTextHotkey.reset();
    cacheTextAttributes.reset();
    cacheTextLayout.reset();
    cacheTextHotkeyLayout.reset();
    cacheTextFont.reset();
}

void HighlightButton::setNeedsDisplay()
{
    // Another thread hands the call over to the main thread, so the flag and the scheme are
    // touched there alone. The button is held weakly, as it may be gone before its turn comes.
    if (!isMainThread()) {
        runOnMain([weak = weak_from_this()] {
            if (const auto button = weak.lock())
                button->setNeedsDisplay();
        });
        return;
    }
    m_needsDisplay = true;
    if (auto scheme = highlightscheme())
        scheme->buttonStateDidChange(*this);
}
