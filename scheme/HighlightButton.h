#pragma once

#include "scheme/HighlightButtonOptions.h"
#include "scheme/HighlightButtonType.h"
#include "services/HotKey.h"
#include "services/TextContextAlignment.h"
#include "timeline/HighlightButtonTimer.h"
#include "timeline/TmpEvent.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QStaticText>
#include <QString>
#include <QUuid>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Highlight;
class HighlightButtonAlternateState;
class HighlightButtonAlternateStates;
class HighlightButtonPushStates;
class HighlightVariableColor;
class Highlightscheme;
class MainThreadTimer;
class SubVideoPanel;
class HighlightschemeHost;
class Timeline;

// One button of a tagging board: what a press needs (kind, name, hot key, timing, automation, linked event
// buttons, states) and what drawing needs (colours, image, font flags, geometry).
//
// Contract (main thread only):
// - Buttons are shared by reference and compare by identity. A button holds its board weakly; every operation
//   that needs the board skips that part once it is gone.
// - A button is "in the editor" when its board's document is a HighlightschemeDocument: then the hot key, the
//   linked buttons and the kind register undo with that document's undo manager, and the appearance setters
//   count a change of the board once the observation is on (addObservers). Elsewhere nothing registers undo.
// - Geometry: coordinates never go below 0; the drawing rectangle is cached until a geometry change or a new
//   rotation.
class HighlightButton : public std::enable_shared_from_this<HighlightButton> {
public:
    using ButtonList = std::vector<std::shared_ptr<HighlightButton>>;

    HighlightButton();
    ~HighlightButton();
    HighlightButton(const HighlightButton&) = delete;
    HighlightButton& operator=(const HighlightButton&) = delete;

    // A duplicate for the editor: new identities, no hot key, no board, no press state; push states whose pushed
    // button is gone are dropped; alternate states are new objects sharing the source's conditional buttons.
    static std::shared_ptr<HighlightButton> copying(const HighlightButton& source);

    // --- identity and board
    const QUuid& uuid() const { return m_uuid; }
    std::shared_ptr<Highlightscheme> highlightscheme() const { return m_highlightscheme.lock(); }
    void setHighlightscheme(std::weak_ptr<Highlightscheme> scheme) { m_highlightscheme = std::move(scheme); }
    // The board's document is a HighlightschemeDocument.
    bool isInEditor() const;
    bool isVisible() const { return m_isVisible; }
    void setIsVisible(bool visible) { m_isVisible = visible; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    std::int32_t zIndex() const { return m_zIndex; }

    // --- kind
    HighlightButtonType type() const { return m_type; }
    // Stores a different kind, then adjusts triggers, states, hot key and links to it (one undo step).
    void setType(HighlightButtonType type);
    void typeChanged(HighlightButtonType newType, HighlightButtonType oldType);
    QString typeIcon() const { return typeIconName(m_type); }

    // --- name
    // In the editor the name as typed; elsewhere with its variable references evaluated (cached).
    QString name() const;
    // Stores the text without line breaks and tabs and drops the evaluated name.
    void setName(const QString& name);
    const QString& rawName() const
    {
        settleAlternateStates();
        return m_name;
    }
    const std::optional<QString>& oldName() const { return m_oldName; }
    void setOldName(std::optional<QString> name) { m_oldName = std::move(name); }

    // --- hot key
    const std::optional<HotKey>& hotKey() const { return m_hotKey; }
    // Checks for another button of the board with the same key first; on a conflict the analyst is asked, and
    // the key is stored later, or not at all.
    void setHotKey(std::optional<HotKey> hotKey);
    // Stores without the check; undoable in the editor.
    void storeHotKey(std::optional<HotKey> hotKey);

    // --- linked event buttons (held weakly; buttons gone meanwhile are left out)
    ButtonList highlightLinks() const;
    // Undoable in the editor.
    void setHighlightLinks(const ButtonList& links);
    void toggleLink(const std::shared_ptr<HighlightButton>& button);
    // The board's buttons with these identities, in the given order; unknown ones are skipped.
    ButtonList buttonsForUUIDs(const std::vector<QUuid>& uuids) const;

    // --- timing and automation
    double beforeClickTime() const { return m_beforeClickTime; }
    void setBeforeClickTime(double seconds) { m_beforeClickTime = seconds; }
    bool enableAfterClickTime() const { return m_enableAfterClickTime; }
    void setEnableAfterClickTime(bool on) { m_enableAfterClickTime = on; }
    // A new highlight of a press may overlap the row's highlights.
    bool overlapHighlight() const { return m_overlapHighlight; }
    void setOverlapHighlight(bool allow) { m_overlapHighlight = allow; }
    double afterClickTime() const { return m_afterClickTime; }
    void setAfterClickTime(double seconds) { m_afterClickTime = seconds; }
    bool restartAfterTime() const { return m_restartAfterTime; }
    void setRestartAfterTime(bool on) { m_restartAfterTime = on; }
    bool onlyAcceptLinkedEvents() const { return m_onlyAcceptLinkedEvents; }
    void setOnlyAcceptLinkedEvents(bool on) { m_onlyAcceptLinkedEvents = on; }
    HighlightButtonLiveComment liveComment() const { return m_liveComment; }
    void setLiveComment(HighlightButtonLiveComment when) { m_liveComment = when; }
    bool sendNotification() const { return m_sendNotification; }
    void setSendNotification(bool on) { m_sendNotification = on; }
    const std::optional<QString>& notificationCustomText() const { return m_notificationCustomText; }
    void setNotificationCustomText(std::optional<QString> text) { m_notificationCustomText = std::move(text); }
    HighlightEventTriggerActionType triggerEvent() const { return m_triggerEvent; }
    void setTriggerEvent(HighlightEventTriggerActionType when) { m_triggerEvent = when; }
    HighlightTriggerOrder triggerEventOrder() const { return m_triggerEventOrder; }
    void setTriggerEventOrder(HighlightTriggerOrder order) { m_triggerEventOrder = order; }
    HighlightEventBehaviour eventLinkBehaviour() const { return m_eventLinkBehaviour; }
    void setEventLinkBehaviour(HighlightEventBehaviour behaviour) { m_eventLinkBehaviour = behaviour; }
    HighlightButtonAllowChangeStateType allowChangeState() const { return m_allowChangeState; }
    void setAllowChangeState(HighlightButtonAllowChangeStateType when)
    {
        settleAlternateStates();
        m_allowChangeState = when;
    }
    // Whether the button's alternate state may switch now.
    bool canChangeState() const;

    // --- states
    const std::shared_ptr<HighlightButtonAlternateStates>& alternateStates() const { return m_alternateStates; }
    void setAlternateStates(std::shared_ptr<HighlightButtonAlternateStates> states)
    {
        settleAlternateStates();
        m_alternateStates = std::move(states);
    }
    const std::shared_ptr<HighlightButtonPushStates>& pushStates() const { return m_pushStates; }
    void setPushStates(std::shared_ptr<HighlightButtonPushStates> states) { m_pushStates = std::move(states); }
    const QString& originalStateName() const { return m_originalStateName; }
    void setOriginalStateName(QString name)
    {
        settleAlternateStates();
        m_originalStateName = std::move(name);
    }
    const QColor& originalStateColor() const { return m_originalStateColor; }
    void setOriginalStateColor(QColor color)
    {
        settleAlternateStates();
        m_originalStateColor = std::move(color);
    }
    // Alternate states of other buttons that watch this one (held weakly).
    std::vector<std::weak_ptr<HighlightButtonAlternateState>>& highlightButtonAlternateStatesDelegates()
    {
        return m_alternateStatesDelegates;
    }

    // --- appearance (the observed properties count a change of the board in the editor)
    const QColor& backgroundColor() const
    {
        settleAlternateStates();
        return m_backgroundColor;
    }
    void setBackgroundColor(const QColor& color);
    const std::shared_ptr<HighlightVariableColor>& backgroundColorVariable() const
    {
        settleAlternateStates();
        return m_backgroundColorVariable;
    }
    void setBackgroundColorVariable(std::shared_ptr<HighlightVariableColor> variable)
    {
        settleAlternateStates();
        m_backgroundColorVariable = std::move(variable);
    }
    // The colour variable's colour when there is one, else the background colour.
    QColor effectiveColor() const;
    const QColor& strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QColor& color);
    const QColor& nameColor() const { return m_nameColor; }
    void setNameColor(const QColor& color);
    std::int32_t nameSize() const { return m_nameSize; }
    void setNameSize(std::int32_t points);
    const std::optional<std::int32_t>& oldNameSize() const { return m_oldNameSize; }
    void setOldNameSize(std::optional<std::int32_t> points) { m_oldNameSize = points; }
    TextContextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextContextAlignment alignment);
    bool bold() const { return m_bold; }
    void setBold(bool on);
    bool italic() const { return m_italic; }
    void setItalic(bool on);
    bool underline() const { return m_underline; }
    void setUnderline(bool on);
    bool strikethrough() const { return m_strikethrough; }
    void setStrikethrough(bool on);
    bool displayName() const { return m_displayName; }
    void setDisplayName(bool on) { m_displayName = on; }
    bool displayStroke() const { return m_displayStroke; }
    void setDisplayStroke(bool on) { m_displayStroke = on; }
    bool displayHotkey() const { return m_displayHotkey; }
    void setDisplayHotkey(bool on) { m_displayHotkey = on; }
    const std::optional<QImage>& backgroundImage() const { return m_image; }
    // Keeps the base64 PNG text in step.
    void setBackgroundImage(std::optional<QImage> image);
    const std::optional<QString>& imageBase64() const { return m_imageBase64; }
    bool callout() const { return m_callout; }
    void setCallout(bool on) { m_callout = on; }

    // --- geometry
    QPointF position() const { return m_position; }
    // Raises each coordinate to 0 when below.
    void setPosition(const QPointF& position);
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF& size);
    QRectF rect() const { return QRectF(m_position, m_size); }
    void setRect(const QRectF& rect);
    // Sets the rectangle and takes it as the committed one (`oldRect`), as a finished move or resize does.
    void commitRect(const QRectF& rect);
    double rotation() const { return m_rotation; }
    void setRotation(double radians) { m_rotation = radians; }
    const std::optional<double>& oldRotation() const { return m_oldRotation; }
    void setOldRotation(std::optional<double> radians) { m_oldRotation = radians; }
    const std::optional<QRectF>& oldRect() const { return m_oldRect; }
    void setOldRect(std::optional<QRectF> rect) { m_oldRect = std::move(rect); }
    bool lockPosition() const { return m_lockPosition; }
    void setLockPosition(bool on) { m_lockPosition = on; }
    // The rectangle that drawing covers: the rotated bounding box grown by 10 points on every side.
    QRectF rectWithInset();
    // Whether the point lies in the button's outline as drawn: the rectangle turned about its centre.
    bool outlineContains(const QPointF& point) const;
    // Handles 0-7 of the bounding box: 0 top middle, 1 bottom middle, 2 right middle, 3 left middle, 4 top right,
    // 5 top left, 6 bottom left, 7 bottom right (minimum y on top). `keepAspect` keeps the proportions.
    void resize(int handle, bool keepAspect, const QPointF& from, const QPointF& to);
    void clearRectCache();

    // --- press state (kept here for the press and the drawing)
    bool active() const { return m_active; }
    // Its own alternate states are settled first: the open state decides whether they may change.
    void setActive(bool on)
    {
        settleAlternateStates();
        m_active = on;
        if (on)
            m_countsClosedForStates = false;
    }
    bool isDeactivating() const { return m_isDeactivating; }
    void setIsDeactivating(bool on) { m_isDeactivating = on; }
    bool isActivating() const { return m_isActivating; }
    void setIsActivating(bool on) { m_isActivating = on; }
    bool requestedComment() const { return m_requestedComment; }
    void setRequestedComment(bool on) { m_requestedComment = on; }
    const std::optional<double>& animationTimerStart() const { return m_animationTimerStart; }
    void setAnimationTimerStart(std::optional<double> seconds)
    {
        settleAlternateStates();
        m_animationTimerStart = seconds;
        if (seconds)
            m_countsClosedForStates = false;
    }
    const std::optional<double>& finishTimerStart() const { return m_finishTimerStart; }
    void setFinishTimerStart(std::optional<double> seconds) { m_finishTimerStart = seconds; }
    const std::optional<double>& finishTimerEnd() const { return m_finishTimerEnd; }
    void setFinishTimerEnd(std::optional<double> seconds) { m_finishTimerEnd = seconds; }
    std::shared_ptr<Timeline> timeline() const { return m_timeline.lock(); }
    void setTimeline(std::weak_ptr<Timeline> timeline) { m_timeline = std::move(timeline); }
    HighlightschemeHost* document() const;
    // Cheaper than document() when only its presence matters.
    bool hasDocument() const { return !m_document.isNull(); }
    void setDocument(HighlightschemeHost* document);
    std::vector<TmpEvent>& addEventsAfterTimer() { return m_addEventsAfterTimer; }
    const std::vector<TmpEvent>& addEventsAfterTimer() const { return m_addEventsAfterTimer; }
    double subVideoPercentage() const { return m_subVideoPercentage; }
    void setSubVideoPercentage(double percent) { m_subVideoPercentage = percent; }
    MainThreadTimer* subVideoAnimationTimer() const { return m_subVideoAnimationTimer.get(); }
    void setSubVideoAnimationTimer(std::unique_ptr<MainThreadTimer> timer);
    const std::shared_ptr<Highlight>& lastHighlight() const { return m_lastHighlight; }
    void setLastHighlight(std::shared_ptr<Highlight> highlight) { m_lastHighlight = std::move(highlight); }
    const std::optional<QString>& lastLiveComment() const { return m_lastLiveComment; }
    void setLastLiveComment(std::optional<QString> comment) { m_lastLiveComment = std::move(comment); }
    const QUuid& currentUUID() const { return m_currentUUID; }
    void setCurrentUUID(const QUuid& uuid) { m_currentUUID = uuid; }

    HighlightButtonTimer* finishTimer() const { return m_finishTimer.get(); }
    // Stops a running finish timer first, then starts a new one with `work`.
    void startFinishTimer(std::function<void()> work, double delaySeconds);
    // Stops and drops the finish timer.
    void clearFinishTimer();

    // Percent of the after-click wait for drawing: the sub-video panel's own percentage while it animates, else
    // from `mainVideoTime` (the project's current time) and the wait's start; past 100 the wait's start is
    // cleared and nothing is returned. A wait of length 0 counts as complete.
    std::optional<double> afterClickProgress(std::optional<double> mainVideoTime);

    // --- observation of the appearance in the editor
    void addObservers();
    void removeObservers();
    bool hasObservers() const { return m_hasObservers; }

    // Cached caption texts, dropped when a variable they show changes.
    mutable std::optional<QString> storedNameWithVariables;
    std::optional<QString> cacheText;
    std::optional<QString> cacheTextHotkey;
    std::optional<QString> cacheTextAttributes;
    // The painter's layouts of the name and the hot key, for the texts in cacheText and cacheTextHotkey; on a
    // project's board also the name's font, for the attributes in cacheTextAttributes.
    struct CaptionLayout {
        QStaticText layout;
        QFont font;
    };
    std::optional<CaptionLayout> cacheTextLayout;
    std::optional<CaptionLayout> cacheTextHotkeyLayout;
    std::optional<QFont> cacheTextFont;
    void clearCaptionCaches();

    // The button looks different: needsDisplay() turns true until the board's view draws it, and the scheme tells
    // the views that draw the button, at once on the main thread (later, when called from another thread).
    void setNeedsDisplay();
    bool needsDisplay() const { return m_needsDisplay; }
    void displayed() { m_needsDisplay = false; }
    // A redraw the press has queued on the main loop (HighlightButtonPress::dispatchToMain), and the sub-video
    // panels it goes to as well: further requests before it runs join it.
    struct QueuedRedraw {
        bool queued = false;
        std::vector<std::weak_ptr<SubVideoPanel>> panels;
    };
    QueuedRedraw queuedRedraw;
    // The same for the buttons whose alternate states depend on this one, queued by its press or close.
    QueuedRedraw queuedDependentsRedraw;

    // --- alternate states, evaluated when needed
    // A press or close of a conditional button only counts a change; each button whose states depend on it
    // evaluates them when it is next read or changed, or when the press's queued redraw runs, whichever comes
    // first. A button settles before its own open state changes, so that the evaluation sees it as it was when
    // the condition changed; in between nothing that the evaluation reads can change without settling first.
    void settleAlternateStates() const
    {
        if (m_alternateStates && m_alternateStatesSettled != s_alternateStatesChanges.load(std::memory_order_relaxed))
            settleAlternateStatesNow();
    }
    // This button, a conditional button of other buttons' states, opened or is closing (it then counts as
    // closed for them until it opens again).
    void alternateStateConditionChanged(bool closing)
    {
        m_conditionChange = s_alternateStatesChanges.fetch_add(1, std::memory_order_relaxed) + 1;
        m_countsClosedForStates = closing;
    }
    // When the button last changed as a condition, on the count of all such changes.
    std::uint64_t alternateStateConditionChange() const { return m_conditionChange; }
    bool countsClosedForAlternateStates() const { return m_countsClosedForStates; }
    // The states have just been evaluated: no change before now is pending.
    void alternateStatesSettled() const
    {
        m_alternateStatesSettled = s_alternateStatesChanges.load(std::memory_order_relaxed);
    }

private:
    void observedPropertyChanged();
    void settleAlternateStatesNow() const;
    void countChange() const;

    QUuid m_uuid;
    bool m_isVisible = true;
    std::weak_ptr<Highlightscheme> m_highlightscheme;
    HighlightButtonType m_type = HighlightButtonType::Highlight;
    HighlightEventTriggerActionType m_triggerEvent = HighlightEventTriggerActionType::never;
    HighlightTriggerOrder m_triggerEventOrder = HighlightTriggerOrder::after;
    HighlightEventBehaviour m_eventLinkBehaviour = HighlightEventBehaviour::alwaysLink;
    HighlightButtonAllowChangeStateType m_allowChangeState = HighlightButtonAllowChangeStateType::ifInactive;
    std::shared_ptr<HighlightButtonAlternateStates> m_alternateStates;
    std::shared_ptr<HighlightButtonPushStates> m_pushStates;
    QString m_originalStateName;
    QColor m_originalStateColor = Qt::white;
    std::optional<QString> m_oldName;
    QString m_name;
    std::optional<HotKey> m_hotKey;
    double m_beforeClickTime = 0;
    bool m_enableAfterClickTime = false;
    bool m_overlapHighlight = true;
    double m_afterClickTime = 0;
    bool m_restartAfterTime = false;
    bool m_onlyAcceptLinkedEvents = false;
    HighlightButtonLiveComment m_liveComment = HighlightButtonLiveComment::none;
    bool m_sendNotification = false;
    std::optional<QString> m_notificationCustomText;
    std::vector<std::weak_ptr<HighlightButton>> m_highlightLinks;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikethrough = false;
    bool m_displayName = true;
    bool m_displayStroke = true;
    bool m_displayHotkey = true;
    QColor m_backgroundColor = QColor::fromRgbF(0.5, 0.5, 0.5, 1);
    std::shared_ptr<HighlightVariableColor> m_backgroundColorVariable;
    QColor m_strokeColor = QColor::fromRgbF(0, 0, 0, 1);
    std::optional<QImage> m_image;
    std::optional<QString> m_imageBase64;
    QColor m_nameColor = QColor::fromRgbF(0, 0, 0, 1);
    std::int32_t m_nameSize = 12;
    std::optional<std::int32_t> m_oldNameSize;
    TextContextAlignment m_alignment = TextContextAlignment::center;
    double m_rotation = 0;
    std::optional<double> m_oldRotation;
    std::unique_ptr<HighlightButtonTimer> m_finishTimer;
    std::optional<double> m_animationTimerStart;
    std::optional<double> m_finishTimerStart;
    std::optional<double> m_finishTimerEnd;
    std::weak_ptr<Timeline> m_timeline;
    QPointer<QObject> m_document; // the host's object
    std::vector<TmpEvent> m_addEventsAfterTimer;
    double m_subVideoPercentage = 0;
    std::vector<std::weak_ptr<HighlightButtonAlternateState>> m_alternateStatesDelegates;
    bool m_active = false;
    bool m_callout = false;
    bool m_requestedComment = false;
    std::shared_ptr<Highlight> m_lastHighlight;
    std::optional<QString> m_lastLiveComment;
    std::unique_ptr<MainThreadTimer> m_subVideoAnimationTimer;
    QUuid m_currentUUID;
    bool m_isDeactivating = false;
    bool m_isActivating = false;
    bool m_selected = false;
    std::int32_t m_zIndex = 0;
    QSizeF m_size { 150, 25 };
    bool m_lockPosition = false;
    QPointF m_position { 0, 0 };
    std::optional<QRectF> m_oldRect;
    std::optional<QRectF> m_storedRectWithInset;
    std::optional<double> m_storedRotation;
    bool m_hasObservers = false;
    bool m_needsDisplay = false;
    // Counted on the main thread; atomic because a board being read on a worker thread makes and reads buttons
    // of its own there, which start settled and have no conditions changed by a press.
    inline static std::atomic<std::uint64_t> s_alternateStatesChanges = 0;
    mutable std::uint64_t m_alternateStatesSettled = s_alternateStatesChanges.load(std::memory_order_relaxed);
    std::uint64_t m_conditionChange = 0;
    bool m_countsClosedForStates = false;
};
